// Painting a kept game back onto a fresh board, as play left it.
#ifndef ZORVIK_GAME_RESUME_H
#define ZORVIK_GAME_RESUME_H

#include "game.h"
#include "narration.h"
#include "peg_letters.h"

// On the board as StartGame leaves it, paints what the events of the game
// in state and rows (as DecodeSavedGame gives them) painted: each scored
// row's pegs and markers, the pegs of the row being composed, the chosen
// colour in the selection indicator (all with letters as letters says)
// and, for an ended game, its message and the revealed code; then
// updates the whole screen. The menu is left to DrawMenu. Changes no
// state.
void PaintResumedGame(SDL_Surface* screen, const ColourTable& colours, const GameState& state,
                      const ScoredRows& rows, PegLetters letters);

#endif
