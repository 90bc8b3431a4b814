// bare_fade: the least a program can do to show the game's board the way
// the game does, to measure the game against. It opens the same window
// (480 by 480, 8 bits requested, any format accepted, the game's
// caption), loads board.png from the working directory and converts it to
// the display's format, fades it in with the game's 18 blits and
// whole-screen updates, frees it and waits in SDL_WaitEvent until the
// window is closed or Escape is pressed; any other key-down repaints one
// rectangle and updates the whole screen, as the game's key handler
// does, so that both show a key press the same way. Exit status 0, or 1 with a
// message on standard error when SDL, the window or the picture fails.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "fade.h"

namespace {

constexpr int kSide = 480;
constexpr int kRequestedBits = 0;  // the display's own depth, as the game asks
constexpr const char* kCaption = "Zorvik Mind";
constexpr const char* kBoardFile = "board.png";

int Fail(const char* step) {
    std::fprintf(stderr, "%s: %s\n", step, SDL_GetError());
    return 1;
}

bool EndsTheProgram(const SDL_Event& event) {
    return event.type == SDL_QUIT ||
           (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE);
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        return Fail("SDL_Init");
    }
    std::atexit(SDL_Quit);
    SDL_Surface* screen = SDL_SetVideoMode(kSide, kSide, kRequestedBits, SDL_ANYFORMAT);
    if (screen == nullptr) {
        return Fail("SDL_SetVideoMode");
    }
    SDL_WM_SetCaption(kCaption, kCaption);
    SDL_Surface* board = LoadInDisplayFormat(kBoardFile);
    if (board == nullptr) {
        return Fail("board.png");
    }
    FadeIn(screen, board);
    SDL_FreeSurface(board);
    SDL_Event event;
    while (SDL_WaitEvent(&event) == 1) {
        if (EndsTheProgram(event)) {
            return 0;
        }
        if (event.type == SDL_KEYDOWN) {
            SDL_Rect key_mark{361, 437, 109, 24};
            SDL_FillRect(screen, &key_mark, SDL_MapRGB(screen->format, 0, 0, 0));
            SDL_UpdateRect(screen, 0, 0, 0, 0);
        }
    }
    return Fail("SDL_WaitEvent");
}
