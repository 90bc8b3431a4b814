// Game states the narration tests tell of: a row being composed and a
// game won, both with the same hidden code.
#ifndef ZORVIK_TESTS_NARRATION_STATES_H
#define ZORVIK_TESTS_NARRATION_STATES_H

#include "game.h"

// 1 black, 2 white, 3 red, 4 green, 5 yellow, 6 blue, 7 cyan, 8 magenta.
inline constexpr PegRow kSecret{3, 4, 6, 5};

// Row row (10 is the first) being composed with selected chosen.
inline GameState Composing(Sint32 row, PegColour selected, PegRow guess) {
    return GameState{kSecret, {}, guess, {}, row, selected, 0};
}

// The game won, with row the next one that would have been played.
inline GameState Won(Sint32 row) {
    return GameState{kSecret, {1, 1, 1, 1}, kSecret, {1, 1, 1, 1}, row, 5, 1};
}

#endif
