#include "loop.h"

#include <cstdio>
#include <cstdlib>

#include "input.h"
#include "platform.h"
#include "start.h"

namespace {

EventResult NewGame(Session& session) {
    return StartSessionGame(session) == 1 ? EventResult::kWait : EventResult::kBoardFailed;
}

void LogActivation(const SDL_ActiveEvent& active) {
    if (active.state & SDL_APPACTIVE) {
        std::puts(active.gain != 0 ? "App activated" : "App iconified");
    }
}

EventResult OnKeyDown(Session& session) {
    switch (HandleKeyDown(session.screen, session.colours, session.state, session.letters)) {
        case KeyOutcome::kNewGame:
            return NewGame(session);
        case KeyOutcome::kQuit:
            return EventResult::kEscape;
        case KeyOutcome::kRedrawMenu:
            break;
    }
    DrawMenu(session.screen, session.state);
    return EventResult::kWait;
}

EventResult OnMouseButtonDown(Session& session) {
    if (HandleMouseButtonDown(session.screen, session.colours, session.state, session.letters) ==
        ClickOutcome::kNewGame) {
        return NewGame(session);
    }
    return EventResult::kWait;
}

}  // namespace

Sint32 StartSessionGame(Session& session) {
    if (StartGame(session.screen, session.board_path, session.state) != 1) {
        return 0;
    }
    if (session.letters == PegLetters::kShown) {
        PaintPeg(session.screen, kSelectionIndicator, session.colours,
                 session.state.selected_colour, session.letters);
        ShowArea(session.screen, 0, 0, 0, 0);
    }
    return 1;
}

EventResult HandleEvent(const SDL_Event& event, Session& session) {
    switch (event.type) {
        case SDL_ACTIVEEVENT:
            LogActivation(event.active);
            return EventResult::kWait;
        case SDL_KEYDOWN:
            return OnKeyDown(session);
        case SDL_MOUSEMOTION:
            DrawMenu(session.screen, session.state);
            return EventResult::kWait;
        case SDL_MOUSEBUTTONDOWN:
            return OnMouseButtonDown(session);
        case SDL_QUIT:
            return EventResult::kQuitRequested;
        default:
            return EventResult::kWait;
    }
}

int RunEventLoop(Session& session, const EventWait& wait) {
    SDL_Event event;
    for (;;) {
        if (WaitForEvent(wait, event) == 0) {
            std::printf("SDL_WaitEvent error: %s\n", SDL_GetError());
            std::exit(1);
        }
        switch (HandleEvent(event, session)) {
            case EventResult::kWait:
                break;
            case EventResult::kEscape:
                return 0;
            case EventResult::kBoardFailed:
                return -1;
            case EventResult::kQuitRequested:
                std::puts("Quit requested, quitting.");
                std::exit(0);
        }
    }
}
