// The game in progress as a short line of text, for the page to keep
// between visits, and that text read back. Only what the board shows and
// play needs to go on is written: the code, each scored row, the pegs of
// the row being composed, the chosen colour, and whether the game is won
// or lost. The markers are never written: reading works them out again
// from the code and the rows with the game's own scoring.
//
// The text, ASCII, fields parted by ':':
//   zorvik1:<code>:<colour>:<current row>:<scored rows>:<playing|won|lost>
// each peg a digit (1 to 8; 0 for an empty slot of the current row), the
// scored rows oldest first, four digits each, parted by ','. An ended
// game's current row is "0000". For instance, two rows into a game:
//   zorvik1:3517:2:0100:1122,3344:playing
//
// Pure functions: no SDL call, no allocation, no output.
#ifndef ZORVIK_GAME_SAVED_GAME_H
#define ZORVIK_GAME_SAVED_GAME_H

#include <array>
#include <cstddef>

#include "game.h"
#include "narration.h"

// Room for the longest text (a lost game of ten rows: 77 characters)
// with its terminating zero. Longer text is never a saved game.
inline constexpr std::size_t kSavedGameCapacity = 96;
using SavedGameText = std::array<char, kSavedGameCapacity>;

// Writes state and rows (the game as the rules left it after an event:
// rows holds every row scored in it) into text, zero-terminated.
void EncodeSavedGame(const GameState& state, const ScoredRows& rows, SavedGameText& text);

// Reads length bytes of text (no terminating zero needed). When they are
// a saved game of this version and one the rules can reach, sets state
// as the rules left it (the winning row still in guess, with its pairing
// flags at 1; every other flag 0) and rows with each row's markers
// scored anew, and returns true. Otherwise returns false and changes
// neither: text that is cut short, has anything more, a field out of its
// range (a colour outside 1 to 8, more than ten rows), comes from
// another version or program, or tells of a game the rules cannot reach
// (a win before the last row, a loss before the tenth, a tenth row still
// being played, an ended game with pegs in its current row), or is
// longer than kSavedGameCapacity - 1 bytes.
bool DecodeSavedGame(const char* text, std::size_t length, GameState& state, ScoredRows& rows);

#endif
