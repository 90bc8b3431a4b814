// The palette of a paletted screen. SDL hands out an 8-bit screen on a
// real 8-bit display and on drivers without a display of their own; its
// palette as created holds none of the board's colours, and every colour
// the game maps would come out black.
#ifndef ZORVIK_GAME_PALETTE_H
#define ZORVIK_GAME_PALETTE_H

#include <SDL.h>

#include <array>

inline constexpr int kPaletteSize = 256;

// The game's 256 colours: a 6 x 6 x 6 colour cube (levels 0, 51, ..., 255,
// which hold the eight peg colours and so the black and white markers),
// the two menu greys, and a ramp of greys in between the cube's own. Every
// colour the game paints itself is an entry exactly; the board picture
// and the text edges map to the nearest entry.
std::array<SDL_Color, kPaletteSize> GamePalette();

// Gives screen the game's palette (logical and physical) when its format
// has a palette; leaves any other screen alone. Call it before the
// colours are mapped: pixel values of a paletted screen are indexes.
void UseGamePalette(SDL_Surface* screen);

#endif
