// The keys the game answers to, by SDL key symbol.
#ifndef ZORVIK_GAME_CONTROLS_H
#define ZORVIK_GAME_CONTROLS_H

#include <SDL.h>

#include <array>

#include "geometry.h"

// Keys choosing PegColour 1 to 8 (indexes 0 to 7). SDL's symbols for
// letters and digits are their ASCII codes, which the board shows.
inline constexpr std::array<SDLKey, kColourCount> kColourKeys{SDLK_a, SDLK_z, SDLK_s, SDLK_x,
                                                              SDLK_d, SDLK_c, SDLK_f, SDLK_v};
// Keys placing the chosen colour in slots 1 to 4 (indexes 0 to 3).
inline constexpr std::array<SDLKey, kPegsPerRow> kSlotKeys{SDLK_1, SDLK_2, SDLK_3, SDLK_4};
inline constexpr SDLKey kNewGameKey = SDLK_n;
inline constexpr SDLKey kSubmitKey = SDLK_RETURN;
inline constexpr SDLKey kQuitKey = SDLK_ESCAPE;
// Says the whole state again (narration.h); it paints what any key
// without a function paints.
inline constexpr SDLKey kTellAgainKey = SDLK_r;

#endif
