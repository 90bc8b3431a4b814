/*
 * Runs a session: it waits for an event, lets the input handlers act on it, narrates the change
 * and keeps the game when its saved text differs. HandleEvent copies the state before Dispatch, so
 * Narrate can compare before and after. Key and click handlers also record what the player asked
 * for, read before the move alters the state. A game enters the session through StartSessionGame
 * or, from its kept text, through ResumeKeptGame.
 */
#include "loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls.h"
#include "input.h"
#include "platform.h"
#include "resume.h"
#include "start.h"

namespace {

// What a key-down does, for the narration, read from the keys held as
// HandleKeyDown reads them; the start of a new game is told once it
// has started.
NarratedEvent NarratedKeys() {
    const Uint8* keys = SDL_GetKeyState(nullptr);
    NarratedEvent narrated{NarratedInput::kPlay};
    // The tell-again key takes precedence over Return in what is narrated.
    if (keys[kTellAgainKey]) {
        narrated.input = NarratedInput::kTellAgain;
    } else if (keys[kSubmitKey]) {
        narrated.input = NarratedInput::kSubmit;
    }
    for (int index = 0; index < kPegsPerRow; ++index) {
        narrated.slot_keys[index] = keys[kSlotKeys[index]] != 0;
    }
    return narrated;
}

// What a click does, for the narration: the pointer read as
// HandleMouseButtonDown reads it, before it acts.
NarratedEvent NarratedClick(const Session& session) {
    int x = 0;
    int y = 0;
    ReadPointer(session.screen, x, y);
    if (Contains(kMakeGuessButton.click, x, y)) {
        return {NarratedInput::kSubmit};
    }
    // GameIsOver comes first, so RowTop is not asked about row 0, which would give 60, a place
    // above the top row. The New Game button yields kNothing here, and OnMouseButtonDown replaces
    // it.
    const bool on_row = !GameIsOver(session.state) && SlotAt(RowTop(session.state.row), x, y) >= 0;
    const bool plays = PaletteColourAt(x, y) != kEmptySlot || on_row;
    return {plays ? NarratedInput::kPlay : NarratedInput::kNothing};
}

// Whether the game differs from a new one: a row scored, a peg placed or
// a colour other than the first chosen.
bool HasMoves(const GameState& state, const ScoredRows& rows) {
    // A scored row without a win leaves the guess empty again, so rows.count is needed to notice
    // it.
    return rows.count > 0 || state.guess != PegRow{} || state.selected_colour != kBlack;
}

EventResult NewGame(Session& session) {
    // A started game counts as kWait, so HandleEvent goes on to narrate and keep it.
    return StartSessionGame(session) == 1 ? EventResult::kWait : EventResult::kBoardFailed;
}

void LogActivation(const SDL_ActiveEvent& active) {
    // The state field is a set of bits; changes of mouse or keyboard focus alone log nothing.
    if (active.state & SDL_APPACTIVE) {
        std::puts(active.gain != 0 ? "App activated" : "App iconified");
    }
}

EventResult OnKeyDown(Session& session, NarratedEvent& narrated) {
    narrated = NarratedKeys();
    switch (HandleKeyDown(session.screen, session.colours, session.state, session.letters)) {
        case KeyOutcome::kNewGame:
            narrated.input = NarratedInput::kNewGame;
            return NewGame(session);
        case KeyOutcome::kQuit:
            return EventResult::kEscape;
        case KeyOutcome::kRedrawMenu:
            break;
    }
    // Redrawn after the keys have acted: if they ended the game, Make Guess loses its lit grey
    // even under the pointer.
    DrawMenu(session.screen, session.state);
    return EventResult::kWait;
}

EventResult OnMouseButtonDown(Session& session, NarratedEvent& narrated) {
    // Must precede the handler: a submission moves state.row, and the slot test would then look at
    // the next row.
    narrated = NarratedClick(session);
    if (HandleMouseButtonDown(session.screen, session.colours, session.state, session.letters) ==
        ClickOutcome::kNewGame) {
        narrated.input = NarratedInput::kNewGame;
        return NewGame(session);
    }
    return EventResult::kWait;
}

EventResult Dispatch(const SDL_Event& event, Session& session, NarratedEvent& narrated) {
    switch (event.type) {
        case SDL_ACTIVEEVENT:
            LogActivation(event.active);
            return EventResult::kWait;
        case SDL_KEYDOWN:
            return OnKeyDown(session, narrated);
        case SDL_MOUSEMOTION:
            DrawMenu(session.screen, session.state);
            return EventResult::kWait;
        case SDL_MOUSEBUTTONDOWN:
            return OnMouseButtonDown(session, narrated);
        case SDL_QUIT:
            return EventResult::kQuitRequested;
        default:
            return EventResult::kWait;
    }
}

}  // namespace

void TellNewGame(Session& session) {
    // Nothing changes here, so one copy serves as both before and after. HandleEvent narrates the
    // new games it starts itself, so calling this for them would tell them twice.
    const GameState state = session.state;
    Sentence sentence;
    Narrate(*session.phrases, state, state, {NarratedInput::kNewGame}, session.narration,
            sentence);
    Say(session.voice, sentence.data());
}

Sint32 StartSessionGame(Session& session) {
    if (StartGame(session.screen, session.board_path, session.state) != 1) {
        return 0;
    }
    // Repaints the indicator with the letter of the first colour; it has to follow StartGame,
    // which sets selected_colour.
    if (session.letters == PegLetters::kShown) {
        PaintPeg(session.screen, kSelectionIndicator, session.colours,
                 session.state.selected_colour, session.letters);
        ShowArea(session.screen, 0, 0, 0, 0);
    }
    return 1;
}

bool ResumeKeptGame(Session& session) {
    SavedGameText text{};
    const int length = ReadKeptGame(text.data(), static_cast<int>(text.size()));
    GameState state{};
    ScoredRows rows;
    // The length is checked before the cast, which would turn a negative value into a huge size.
    // Decoding goes into locals, so a failure leaves the session as it was.
    if (length <= 0 ||
        !DecodeSavedGame(text.data(), static_cast<std::size_t>(length), state, rows)) {
        return false;
    }
    session.state = state;
    // Set before Narrate below, which is given this narration along with the state.
    session.narration = Narration{rows};
    PaintResumedGame(session.screen, session.colours, state, rows, session.letters);
    // Every move came with a key's or the pointer's event, after which the
    // menu is DrawMenu's; a game with none still shows the board's own.
    if (HasMoves(state, rows)) {
        DrawMenu(session.screen, state);
    }
    Sentence sentence;
    Narrate(*session.phrases, state, state, {NarratedInput::kResumed}, session.narration, sentence);
    Say(session.voice, sentence.data());
    return true;
}

void KeepChangedGame(Session& session) {
    SavedGameText text{};
    EncodeSavedGame(session.state, session.narration.rows, text);
    // Compares the encoded texts, so events that change nothing, such as pointer motion, do not
    // write the game again.
    if (std::strcmp(text.data(), session.kept.data()) != 0) {
        session.kept = text;
        KeepGame(text.data());
    }
}

EventResult HandleEvent(const SDL_Event& event, Session& session) {
    const GameState before = session.state;
    NarratedEvent narrated{};
    const EventResult result = Dispatch(event, session, narrated);
    // Escape, a quit request and a failed board skip both narration and keeping. Keeping comes
    // second because it encodes the rows as Narrate leaves them.
    if (result == EventResult::kWait) {
        Sentence sentence;
        Narrate(*session.phrases, before, session.state, narrated, session.narration, sentence);
        Say(session.voice, sentence.data());
        KeepChangedGame(session);
    }
    return result;
}

int RunEventLoop(Session& session, const EventWait& wait) {
    SDL_Event event;
    for (;;) {
        if (WaitForEvent(wait, event) == 0) {
            std::printf("SDL_WaitEvent error: %s\n", SDL_GetError());
            // A failed wait and a quit request end the process here, with status 1 and 0; Escape
            // and a failed board return 0 and -1 to the caller instead.
            std::exit(1);
        }
        switch (HandleEvent(event, session)) {
            case EventResult::kWait:
                // Leaves only the switch; the loop goes on to the next event.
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
