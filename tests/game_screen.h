// The game's screen on SDL's dummy driver, at the depth a test asks for,
// and its pixels read back as colours.
#ifndef ZORVIK_TESTS_GAME_SCREEN_H
#define ZORVIK_TESTS_GAME_SCREEN_H

#include <SDL.h>
#include <gtest/gtest.h>

#include "game.h"

// A pixel's colour as the surface's format gives it back.
struct Shown {
    Uint8 red;
    Uint8 green;
    Uint8 blue;
};

// The colour at column x, row y of a surface of 1 to 4 bytes per pixel.
Shown ShownAt(const SDL_Surface* surface, int x, int y);

bool Same(const Shown& shown, const Rgb& rgb);

// Starts SDL's video and opens the 480 by 480 screen at bits_per_pixel,
// prepared as the game prepares it (PrepareScreen); screen is SDL's,
// released by SDL_Quit. Fails when SDL gives another depth.
testing::AssertionResult OpenGameScreen(int bits_per_pixel, SDL_Surface*& screen);

#endif
