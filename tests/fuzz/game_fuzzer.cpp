// Fuzz target: the input is an event script (event_script.h) played
// through HandleEvent on SDL's dummy video driver, with the real board and
// font pictures. After every event the state of the game must hold what
// the game promises; every rectangle the game fills, blits or pushes to
// the display must lie inside the 480 by 480 screen; and the board
// picture of every new game must have been freed again. A broken promise
// prints what broke and traps, which libFuzzer reports as a crash.
#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "event_script.h"
#include "font.h"
#include "game.h"
#include "loop.h"
#include "require.h"
#include "start.h"

// The real functions behind the linker's --wrap (see CMakeLists.txt).
extern "C" {
int __real_SDL_FillRect(SDL_Surface* destination, SDL_Rect* rect, Uint32 colour);
int __real_SDL_UpperBlit(SDL_Surface* source, SDL_Rect* source_rect, SDL_Surface* destination,
                         SDL_Rect* destination_rect);
void __real_SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h);
void __real_SDL_UpdateRects(SDL_Surface* screen, int count, SDL_Rect* rects);
SDL_Surface* __real_IMG_Load(const char* path);
SDL_Surface* __real_SDL_DisplayFormat(SDL_Surface* picture);
void __real_SDL_FreeSurface(SDL_Surface* surface);
}

namespace {

const char* const kBoardPath = ZORVIK_DATA_DIR "/board.png";
const char* const kFontPath = ZORVIK_DATA_DIR "/14P_Copperplate_Blue.png";

Session session{};
// The board picture of the latest StartGame as loaded and as converted to
// the screen's format, each until it is freed; and how many have been
// loaded in all: a new count means a new game began.
std::array<SDL_Surface*, 2> unfreed_board{};
long boards_loaded = 0;

// What a script did, printed after it when ZORVIK_FUZZ_TRACE is set.
struct Tally {
    long events;
    long new_games;
    long wins;
    long losses;
};
Tally tally{};

// A rectangle that the game asks to paint or show on the screen.
void RequireOnScreen(const SDL_Surface* target, Sint32 x, Sint32 y, Sint32 w, Sint32 h,
                     const char* what) {
    if (target != session.screen) {
        return;
    }
    if (x < 0 || y < 0 || x + w > kScreenWidth || y + h > kScreenHeight) {
        std::fprintf(stderr, "%s at (%d, %d) size %d x %d\n", what, x, y, w, h);
        Broken("nothing is painted outside the screen");
    }
}

bool AllInRange(const PegRow& pegs, Sint32 low, Sint32 high) {
    for (Sint32 peg : pegs) {
        if (peg < low || peg > high) {
            return false;
        }
    }
    return true;
}

void RequireValidState(const GameState& state) {
    Require(AllInRange(state.secret, 1, kColourCount), "secret pegs are 1 to 8");
    Require(AllInRange(state.guess, kEmptySlot, kColourCount), "guess pegs are 0 to 8");
    // A winning evaluation leaves its flags set; every other one clears them.
    if (state.won == 0) {
        Require(AllInRange(state.secret_matched, 0, 0), "secret flags are 0 between rows");
        Require(AllInRange(state.guess_matched, 0, 0), "guess flags are 0 between rows");
    }
    Require(state.selected_colour >= 1 && state.selected_colour <= kColourCount,
            "selected_colour is 1 to 8");
    // After the tenth row the game is over, so no row below 0 is played.
    Require(state.row >= 0 && state.row <= kFirstRow, "row is 0 to 10");
    Require(state.won == 0 || state.won == 1, "won is 0 or 1");
    Require(unfreed_board == std::array<SDL_Surface*, 2>{},
            "the board picture is freed after its fade");
}

// Whether the row is full when a submission could happen: a click submits
// before it places anything, a key-down after the held slot keys placed.
bool FullAtSubmission(const GameState& before, Uint8 event_type) {
    if (event_type != SDL_KEYDOWN) {
        return GuessIsComplete(before);
    }
    const Uint8* keys = SDL_GetKeyState(nullptr);
    for (int slot = 0; slot < kPegsPerRow; ++slot) {
        if (before.guess[slot] == kEmptySlot && !keys[kSlotKeys[slot]]) {
            return false;
        }
    }
    return true;
}

// What one event may change within a game: a row is submitted only when
// full, and only by a key-down or a click, one row at a time; the code
// never changes; a game that is over (won, or its tenth row scored) stays
// as it is.
void RequireValidMove(const GameState& before, const GameState& after, Uint8 event_type) {
    Require(after.secret == before.secret, "the code stays until the next game");
    if (GameIsOver(before)) {
        Require(after.guess == before.guess && after.row == before.row && after.won == before.won &&
                    after.selected_colour == before.selected_colour,
                "nothing moves once the game is over");
        return;
    }
    if (after.row != before.row) {
        Require(after.row == before.row - 1, "one row per submission");
        Require(event_type == SDL_KEYDOWN || event_type == SDL_MOUSEBUTTONDOWN,
                "only a key or a click submits");
        Require(FullAtSubmission(before, event_type), "only a full row is submitted");
    } else {
        Require(after.won == 0, "a win needs a submission");
    }
}

// Replaces the random code of a game just started with the script's.
void UseScriptCode(const uint8_t* header) {
    for (int index = 0; index < kPegsPerRow; ++index) {
        session.state.secret[index] = header[1 + index] % kColourCount + 1;
    }
}

// Opens the screen anew when the depth changes; true when it did.
bool UseScreenDepth(int bits_per_pixel) {
    if (session.screen != nullptr && session.screen->format->BitsPerPixel == bits_per_pixel) {
        return false;
    }
    session.screen = SDL_SetVideoMode(kScreenWidth, kScreenHeight, bits_per_pixel, SDL_SWSURFACE);
    Require(session.screen != nullptr && session.screen->format->BitsPerPixel == bits_per_pixel,
            "the dummy driver gives the screen depth asked for");
    session.colours = MapColours(session.screen->format);
    return true;
}

// The state StartGame leaves, without its 18-blit fade: a script on a
// screen that already shows the board starts there, which keeps the
// fuzzer fast; every new game within a script runs the real StartGame.
void ResetToFreshGame(GameState& state) {
    state.guess = {};
    state.guess_matched = {};
    state.secret_matched = {};
    state.row = kFirstRow;
    state.selected_colour = kBlack;
    state.won = 0;
}

void ReleaseAllKeys() {
    int count = 0;
    Uint8* keys = SDL_GetKeyState(&count);
    std::memset(keys, 0, static_cast<size_t>(count));
}

// SDL_WarpMouse queues a motion event each time; the script decides which
// events the game sees, so those are dropped.
void MovePointer(Uint16 x, Uint16 y) {
    SDL_WarpMouse(x, y);
    SDL_Event queued;
    while (SDL_PollEvent(&queued)) {
    }
}

// Hands one event to the game; false once the player has quit.
bool Deliver(SDL_Event& event, const uint8_t* header) {
    const long loaded_before = boards_loaded;
    const GameState before = session.state;
    const EventResult result = HandleEvent(event, session);
    Require(result != EventResult::kBoardFailed, "the board picture loads");
    Require(result != EventResult::kQuitRequested, "only SDL_QUIT asks to quit");
    RequireValidState(session.state);
    ++tally.events;
    if (session.state.won == 1 && before.won == 0) {
        ++tally.wins;
    }
    if (session.state.row == 0 && before.row == 1 && session.state.won == 0) {
        ++tally.losses;
    }
    if (boards_loaded != loaded_before) {
        ++tally.new_games;
        Require(boards_loaded == loaded_before + 1, "one new game per event");
        const GameState& fresh = session.state;
        Require(fresh.row == kFirstRow && fresh.won == 0 && fresh.selected_colour == kBlack &&
                    AllInRange(fresh.guess, kEmptySlot, kEmptySlot),
                "a new game starts on row 10 with an empty row and black chosen");
        UseScriptCode(header);
    } else {
        RequireValidMove(before, session.state, event.type);
    }
    return result != EventResult::kEscape && tally.new_games < kScriptMaxNewGames;
}

SDL_Event ScriptedEvent(Uint8 type, Uint8 fill) {
    SDL_Event event;
    std::memset(&event, fill, sizeof event);
    event.type = type;
    if (type == SDL_ACTIVEEVENT) {
        event.active.gain = fill & 1;
        event.active.state = fill >> 1;
    }
    return event;
}

// Plays one step; false once the script has ended.
bool PlayStep(const uint8_t* step, const uint8_t* header) {
    const Uint8 op = step[0];
    const Uint8 a = step[1];
    const Uint8 b = step[2];
    Uint8* keys = SDL_GetKeyState(nullptr);
    const SDLKey key = kScriptKeys[a % kScriptKeys.size()];
    switch (op % 4) {
        case kSetKey:
            keys[key] = b & 1;
            return true;
        case kPointer:
            MovePointer(static_cast<Uint16>(2 * a + ((op >> 2) & 1)),
                        static_cast<Uint16>(2 * b + ((op >> 3) & 1)));
            return true;
        case kEvent: {
            const Uint8 type = a % kScriptEventTypes;
            if (type == SDL_QUIT) {
                return true;
            }
            SDL_Event event = ScriptedEvent(type, b);
            return Deliver(event, header);
        }
        default: {
            const Uint8 was_held = keys[key];
            keys[key] = 1;
            SDL_Event event = ScriptedEvent(SDL_KEYDOWN, b);
            const bool goes_on = Deliver(event, header);
            keys[key] = was_held;
            return goes_on;
        }
    }
}

}  // namespace

extern "C" {

// Every fill, blit and update of the game goes through these first.
int __wrap_SDL_FillRect(SDL_Surface* destination, SDL_Rect* rect, Uint32 colour) {
    if (rect != nullptr) {
        RequireOnScreen(destination, rect->x, rect->y, rect->w, rect->h, "fill");
    }
    return __real_SDL_FillRect(destination, rect, colour);
}

int __wrap_SDL_UpperBlit(SDL_Surface* source, SDL_Rect* source_rect, SDL_Surface* destination,
                         SDL_Rect* destination_rect) {
    const Sint32 w = source_rect != nullptr ? source_rect->w : source->w;
    const Sint32 h = source_rect != nullptr ? source_rect->h : source->h;
    const Sint32 x = destination_rect != nullptr ? destination_rect->x : 0;
    const Sint32 y = destination_rect != nullptr ? destination_rect->y : 0;
    RequireOnScreen(destination, x, y, w, h, "blit");
    return __real_SDL_UpperBlit(source, source_rect, destination, destination_rect);
}

void __wrap_SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    RequireOnScreen(screen, x, y, static_cast<Sint32>(w), static_cast<Sint32>(h), "update");
    __real_SDL_UpdateRect(screen, x, y, w, h);
}

void __wrap_SDL_UpdateRects(SDL_Surface* screen, int count, SDL_Rect* rects) {
    for (int index = 0; index < count; ++index) {
        const SDL_Rect& rect = rects[index];
        RequireOnScreen(screen, rect.x, rect.y, rect.w, rect.h, "update");
    }
    __real_SDL_UpdateRects(screen, count, rects);
}

SDL_Surface* __wrap_IMG_Load(const char* path) {
    Require(unfreed_board == std::array<SDL_Surface*, 2>{}, "one board picture at a time");
    unfreed_board[0] = __real_IMG_Load(path);
    ++boards_loaded;
    return unfreed_board[0];
}

SDL_Surface* __wrap_SDL_DisplayFormat(SDL_Surface* picture) {
    SDL_Surface* converted = __real_SDL_DisplayFormat(picture);
    if (picture != nullptr && picture == unfreed_board[0]) {
        unfreed_board[1] = converted;
    }
    return converted;
}

void __wrap_SDL_FreeSurface(SDL_Surface* surface) {
    for (SDL_Surface*& board : unfreed_board) {
        if (surface != nullptr && surface == board) {
            board = nullptr;
        }
    }
    __real_SDL_FreeSurface(surface);
}

int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Require(SDL_Init(SDL_INIT_VIDEO) == 0, "SDL starts on the dummy driver");
    std::atexit(SDL_Quit);
    session.board_path = kBoardPath;
    UseScreenDepth(kScriptScreenDepths[0]);
    SDL_Surface* font = __real_IMG_Load(kFontPath);
    Require(font != nullptr, "the font picture loads");
    // Converted and kept for the whole run, as the game does.
    FontUseDefault(ToDisplayFormatAlpha(font));
    Require(StartGame(session.screen, session.board_path, session.state) == 1,
            "the first game starts");
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kScriptHeaderSize) {
        return 0;
    }
    const uint8_t* header = data;
    session.letters = (header[0] & 4) != 0 ? PegLetters::kShown : PegLetters::kNone;
    if (UseScreenDepth(kScriptScreenDepths[header[0] % kScriptScreenDepths.size()])) {
        Require(StartSessionGame(session) == 1, "the first game starts");
    } else {
        ResetToFreshGame(session.state);
    }
    RequireValidState(session.state);
    UseScriptCode(header);
    ReleaseAllKeys();
    MovePointer(0, 0);
    tally = {};
    for (size_t at = kScriptHeaderSize; at + kScriptStepSize <= size; at += kScriptStepSize) {
        if (!PlayStep(data + at, header)) {
            break;
        }
    }
    if (std::getenv("ZORVIK_FUZZ_TRACE") != nullptr) {
        std::fprintf(stderr, "events %ld, new games %ld, wins %ld, losses %ld\n", tally.events,
                     tally.new_games, tally.wins, tally.losses);
    }
    return 0;
}

}  // extern "C"
