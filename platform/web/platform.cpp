#include "platform.h"

#include <emscripten.h>
#include <unistd.h>

#include <cstdio>

// The page's side of the wait, in wait.js. Both sleep through ASYNCIFY:
// the game's stack is put aside, the browser runs on, and the call
// returns once the page has what it waits for.
extern "C" {
// Until the page has an event for SDL's queue, or at once when SDL
// already holds one; asks for no timer and no animation frame meanwhile.
void zorvik_wait_for_input();
// Until the browser's next animation frame, in which what is drawn next
// is shown.
void zorvik_next_frame();
// Tells the page that the game has ended with status.
void zorvik_ended(int status);
// Hands the page a sentence for its live region (say.js).
void zorvik_say(const char* sentence);
// The page's storage of the game (keep.js): KeepGame and ReadKeptGame.
void zorvik_keep_game(const char* text);
int zorvik_read_kept_game(char* buffer, int capacity);
}

namespace {

#ifdef ZORVIK_WEB_POLLING_WAIT
constexpr unsigned kPollingWaitMilliseconds = 10;
#endif

// Emscripten's SDL reports the page being hidden and shown as SDL 2's
// window events (SDL_WINDOWEVENT_HIDDEN and _SHOWN); the game knows SDL
// 1.2's activation event, which minimising a desktop window sends.
bool AsActivation(SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT) {
        return false;
    }
    const Uint8 change = event.window.event;
    if (change != SDL_WINDOWEVENT_SHOWN && change != SDL_WINDOWEVENT_HIDDEN) {
        return false;
    }
    event.type = SDL_ACTIVEEVENT;
    event.active.gain = change == SDL_WINDOWEVENT_SHOWN ? 1 : 0;
    event.active.state = SDL_APPACTIVE;
    return true;
}

}  // namespace

StartMask PrepareProcess() { return {}; }

SDL_Surface* OpenScreen(const ScreenRequest& request) {
    // The page scales the canvas to its window itself, by whole numbers.
    return SDL_SetVideoMode(request.width, request.height, request.bits_per_pixel, request.flags);
}

void ShowArea(SDL_Surface* screen, Sint32 x, Sint32 y, Sint32 w, Sint32 h) {
    SDL_UpdateRect(screen, x, y, w, h);
}

void ReadPointer(const SDL_Surface*, int& x, int& y) { SDL_GetMouseState(&x, &y); }

void PrepareWindow() {}

EventWait StartEventWait(const StartMask&, const SDL_Surface*) { return {}; }

int WaitForEvent(const EventWait&, SDL_Event& event) {
    for (;;) {
        while (SDL_PollEvent(&event) == 1) {
            // SDL's other window events (focus) mean nothing to the game.
            if (event.type != SDL_WINDOWEVENT || AsActivation(event)) {
                return 1;
            }
        }
#ifdef ZORVIK_WEB_POLLING_WAIT
        // For the benchmarks' comparison only: SDL 1.2's own wait, a look
        // every 10 ms.
        emscripten_sleep(kPollingWaitMilliseconds);
#else
        zorvik_wait_for_input();
#endif
    }
}

bool ShowPass(SDL_Surface* screen) {
    // Emscripten's update does nothing: the canvas already holds the
    // picture, and the browser shows it once the game gives the page
    // back, which it does until the next frame.
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    zorvik_next_frame();
    return true;
}

// Every surface of Emscripten's SDL is a canvas of its own, and a blit
// draws one canvas onto another whatever their formats: a conversion
// would only copy the picture.
SDL_Surface* ToDisplayFormat(SDL_Surface* picture) { return picture; }
SDL_Surface* ToDisplayFormatAlpha(SDL_Surface* picture) { return picture; }

Voice OpenVoice(bool, const char*) { return Voice{}; }

void Say(Voice&, const char* sentence) {
    if (sentence[0] != '\0') {
        zorvik_say(sentence);
    }
}

void CloseVoice(Voice&) {}

void KeepGame(const char* text) { zorvik_keep_game(text); }

int ReadKeptGame(char* buffer, int capacity) { return zorvik_read_kept_game(buffer, capacity); }

int EndRun(int status) {
    // Emscripten's console shows a line only once it has ended, and
    // nothing but closing the stream shows an unfinished one ("font didnt
    // load: ..." has no line end). The game writes nothing after this, so
    // both streams close here, as a process's exit would close them.
    std::fflush(stdout);
    std::fflush(stderr);
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
    zorvik_ended(status);
    return status;
}
