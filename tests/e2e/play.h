// Playing the game through its window as a person does, with the mouse
// or with the keys, and reading the results off the screen.
#ifndef ZORVIK_TESTS_E2E_PLAY_H
#define ZORVIK_TESTS_E2E_PLAY_H

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "codebreaker.h"
#include "harness.h"
#include "peg_look.h"

namespace e2e {

enum class Controls {
    kMouse,  // palette cells, slots and the two menu buttons
    kKeys,   // letter keys held with digit keys, Return, n
    kTaps,   // as kMouse, with a finger: a page's alone
};

// The name of controls, for test names and messages.
const char* ControlsName(Controls controls);
inline void PrintTo(Controls controls, std::ostream* out) { *out << ControlsName(controls); }

// What a row's two marker columns show.
struct RowMarks {
    bool scored;               // either column shows something over the board
    bool well_formed;          // markers fill their places in order; the exact column is not blank
    Score score;               // black markers in the exact column, white ones in the colour column
    bool colour_column_blank;  // the colour column shows just the board
};

// How the game the harness starts paints its pegs: lettered when its
// arguments hold --letters.
PegLook PegLookOf(const Harness& harness);

// Reads the marker columns of row (10 to 1) in frame; board is the
// board picture, which shows where nothing was painted.
RowMarks ReadRowMarks(const Frame& frame, const Frame& board, int row);

// The code shown in the reveal strip, when all four cells show a peg
// as look paints it.
std::optional<Code> ReadRevealedCode(const Frame& frame, PegLook look = PegLook::kPlain);

// Puts the pointer on the title, a spot where it works nothing, so that
// the keys go to the window.
testing::AssertionResult PointAtTitle(const Harness& harness);

// Composes code in row (10 to 1) and submits it; score receives its
// markers once they show.
testing::AssertionResult PlayRow(const Harness& harness, Controls controls, int row,
                                 const Code& code, Score& score);

// A row played and the markers it showed.
struct Turn {
    Code guess;
    Score score;
};

// Plays rows from row 10 upward, each guess one that fits every score
// shown so far, until a row shows four black markers; turns receives
// every row played. Fails when the markers fit no code or ten rows pass
// without a win (the guesses break any code within eight rows when the
// markers are right).
testing::AssertionResult BreakCode(const Harness& harness, Controls controls,
                                   std::vector<Turn>& turns);

// The inputs of a row of play (choose each colour, place it in row's
// slot, submit), for a game that is over and should ignore them. Each is
// followed by a pointer motion that shows it has been handled; the
// pointer ends on the New Game box.
testing::AssertionResult TryToPlay(const Harness& harness, Controls controls, int row,
                                   const Code& code);

// Moves the pointer from the lit New Game box onto the Make Guess box
// and returns the window once the New Game box has gone dark.
std::optional<Frame> HoverMakeGuess(const Harness& harness);

// Starts a new game with n or the New Game button and waits for the
// board picture to be back (with a lettered game, its frame showing
// black lettered).
testing::AssertionResult StartNewGame(const Harness& harness, Controls controls);

}  // namespace e2e

#endif
