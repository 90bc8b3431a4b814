// Scoring a submitted row on screen, and showing the hidden code.
#ifndef ZORVIK_GAME_EVALUATE_H
#define ZORVIK_GAME_EVALUATE_H

#include "game.h"
#include "peg_letters.h"
#include "scoring.h"

// Scores guess (values 1 to 8, all flags 0) against secret with PairPegs
// and paints the markers beside the row at row_top: black markers for
// exact matches, white ones for colour matches, "X" for a count of 0.
// On four exact matches it draws "You WIN!!!", reveals the code and
// returns 1, leaving guess and the flags as they are and the colour
// column unpainted. Otherwise it updates the whole screen, clears guess
// and every flag to 0 and returns 0. Uses the default font; letters goes
// on to RevealCode.
Sint32 EvaluateGuess(SDL_Surface* screen, const PegRow& secret, PegRow& secret_matched,
                     PegRow& guess, PegRow& guess_matched, const ColourTable& colours,
                     Sint32 row_top, PegLetters letters);

// Paints the markers of counts beside the row at row_top: black markers
// for exact matches, and, unless all four are exact (a win leaves the
// colour column unpainted), white ones for colour matches; "X" for a
// count of 0. Updates nothing on the display.
void PaintScore(SDL_Surface* screen, const PegCounts& counts, const ColourTable& colours,
                Sint32 row_top);

// The end of a game on the board: "You WIN!!!" and then the code
// revealed (RevealCode), or the code revealed and then "You Lose!"; then
// the whole screen updated.
void ShowWin(SDL_Surface* screen, const PegRow& secret, const ColourTable& colours,
             PegLetters letters);
void ShowLoss(SDL_Surface* screen, const PegRow& secret, const ColourTable& colours,
              PegLetters letters);

// Paints the four pegs of secret (values 1 to 8) into the reveal strip,
// left to right, each with its letter as letters says, updating the whole
// screen after each as a pass (ShowPass), which shows nothing once the
// display is gone. Changes no state.
void RevealCode(SDL_Surface* screen, const PegRow& secret, const ColourTable& colours,
                PegLetters letters);

#endif
