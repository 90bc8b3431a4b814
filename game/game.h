// The game's shared types: peg colours, their screen pixels and the state
// of one game, with the board geometry (geometry.h) that every part of the
// game paints and tests the pointer against.
#ifndef ZORVIK_GAME_GAME_H
#define ZORVIK_GAME_GAME_H

#include <SDL.h>

#include <array>

#include "geometry.h"

// Colour code of a peg: 1 to 8 in the order below; 0 marks an empty slot.
using PegColour = Sint32;
inline constexpr PegColour kEmptySlot = 0;
inline constexpr PegColour kBlack = 1;
inline constexpr PegColour kWhite = 2;

struct Rgb {
    Uint8 red;
    Uint8 green;
    Uint8 blue;
};

// The colours of PegColour 1 to 8 (indexes 0 to 7): black, white, red,
// green, yellow, blue, cyan, magenta.
inline constexpr std::array<Rgb, kColourCount> kPegRgb{{
    {0, 0, 0},
    {255, 255, 255},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {0, 255, 255},
    {255, 0, 255},
}};

// The two greys of the menu buttons: at rest, and under the pointer.
inline constexpr Rgb kMenuGrey{200, 200, 200};
inline constexpr Rgb kMenuLitGrey{240, 240, 240};

// Screen pixel values of PegColour 1 to 8 (entry c - 1 for colour c),
// mapped once for the screen's format. Entries 0 and 1 also paint the
// black and white score markers.
using ColourTable = std::array<Uint32, kColourCount>;

constexpr Uint32 PixelOf(const ColourTable& colours, PegColour colour) {
    return colours[colour - 1];
}

// Four pegs of a row, positions 1 to 4 at indexes 0 to 3; or the four
// pairing flags of such a row (1 paired, 0 free).
using PegRow = std::array<Sint32, kPegsPerRow>;

// The game in progress. StartGame sets every field at each new game.
struct GameState {
    PegRow secret;              // the hidden code, 1 to 8 each
    PegRow secret_matched;      // pairing flags while a row is scored, else 0
    PegRow guess;               // the row being composed, 0 for an empty slot
    PegRow guess_matched;       // pairing flags while a row is scored, else 0
    Sint32 row;                 // row being composed: 10 (bottom) up to 1 (top)
    PegColour selected_colour;  // colour the next placed peg takes, 1 to 8
    Sint32 won;                 // 1 once the code is broken, else 0
};

// True once the game has ended, won or lost (the tenth row scored without
// a win leaves row at 0): choosing, placing and submitting are locked.
constexpr bool GameIsOver(const GameState& state) { return state.won == 1 || state.row < 1; }

// True when no slot of the row being composed is empty.
constexpr bool GuessIsComplete(const GameState& state) {
    for (PegColour peg : state.guess) {
        if (peg == kEmptySlot) {
            return false;
        }
    }
    return true;
}

#endif
