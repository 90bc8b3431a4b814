// The byte format of the game fuzzer's event scripts, shared by the fuzz
// target (game_fuzzer.cpp) and the seed maker (make_seeds.cpp).
//
// Header, kScriptHeaderSize bytes:
//   byte 0      the screen depth, kScriptScreenDepths[byte % 4] bits per pixel,
//               and, when bit 2 is set, key letters on the pegs (--letters);
//   bytes 1-4   the hidden code of every game the script plays: peg k is
//               byte % 8 + 1, put in place of the random one after each
//               StartGame so that a script replays the same way every time.
// Then steps of kScriptStepSize bytes (op, a, b), chosen by op % 4:
//   kSetKey   key kScriptKeys[a % size] is held from now on when b is odd,
//             released when b is even;
//   kPointer  the pointer moves to x = 2a + bit 2 of op, y = 2b + bit 3 of
//             op (SDL keeps it inside the screen);
//   kEvent    one event of type a % kScriptEventTypes goes to HandleEvent,
//             every byte of it b; an activation gets gain b & 1 and state
//             b >> 1; SDL_QUIT is skipped (it would end the program);
//   kTapKey   key kScriptKeys[a % size] is held for one key-down event,
//             then released.
// A script ends after its last whole step, when the game reports that the
// player quit with Escape, or once it has started kScriptMaxNewGames new
// games (each fades the board in, by far the slowest thing a script does).
#ifndef ZORVIK_TESTS_FUZZ_EVENT_SCRIPT_H
#define ZORVIK_TESTS_FUZZ_EVENT_SCRIPT_H

#include <SDL.h>

#include <array>
#include <cstddef>

#include "controls.h"

inline constexpr size_t kScriptHeaderSize = 5;
inline constexpr size_t kScriptStepSize = 3;
inline constexpr std::array<int, 4> kScriptScreenDepths{8, 16, 24, 32};
// Types 0 to 26: every SDL event type, unused numbers included, up to
// SDL_USEREVENT + 2.
inline constexpr int kScriptEventTypes = 27;
inline constexpr int kScriptMaxNewGames = 3;

enum ScriptOp : Uint8 { kSetKey = 0, kPointer = 1, kEvent = 2, kTapKey = 3 };

// Every key the game answers to, then keys it must ignore: the keypad's
// digits and Enter, which look like slot keys and Return, and the space.
inline constexpr std::array<SDLKey, 21> kScriptKeys{
    kColourKeys[0], kColourKeys[1], kColourKeys[2], kColourKeys[3], kColourKeys[4], kColourKeys[5],
    kColourKeys[6], kColourKeys[7], kSlotKeys[0],   kSlotKeys[1],   kSlotKeys[2],   kSlotKeys[3],
    kSubmitKey,     kNewGameKey,    kQuitKey,       SDLK_KP1,       SDLK_KP2,       SDLK_KP3,
    SDLK_KP4,       SDLK_KP_ENTER,  SDLK_SPACE};

// Index in kScriptKeys of a key: the colour keys first, then the slot keys.
inline constexpr Uint8 kScriptColourKeyIndex = 0;
inline constexpr Uint8 kScriptSlotKeyIndex = 8;
inline constexpr Uint8 kScriptSubmitKeyIndex = 12;
inline constexpr Uint8 kScriptNewGameKeyIndex = 13;
inline constexpr Uint8 kScriptQuitKeyIndex = 14;

#endif
