// A new screen made ready for the game: its palette and its first pixels.
// SDL hands out an 8-bit screen on a real 8-bit display and on drivers
// without a display of their own; its palette as created holds none of the
// board's colours, and every colour the game maps would come out black.
#ifndef ZORVIK_GAME_SCREEN_SETUP_H
#define ZORVIK_GAME_SCREEN_SETUP_H

#include <SDL.h>

#include <array>

inline constexpr int kPaletteSize = 256;

// The game's 256 colours: a 6 x 6 x 6 colour cube (levels 0, 51, ..., 255,
// which hold the eight peg colours and so the black and white markers),
// the two menu greys, and a ramp of greys in between the cube's own. Every
// colour the game paints itself is an entry exactly; the board picture
// and the text edges map to the nearest entry.
std::array<SDL_Color, kPaletteSize> GamePalette();

// Right after SDL_SetVideoMode: gives screen the game's palette (logical
// and physical) when its format has one, and fills the whole surface with
// black without updating the window. Classic SDL's new screen is black;
// sdl12-compat's holds whatever its memory held, and the first passes of
// the fade would blend the board over that. Call it before the colours
// are mapped: pixel values of a paletted screen are indexes.
void PrepareScreen(SDL_Surface* screen);

#endif
