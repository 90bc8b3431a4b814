// Turning the player's keys and clicks into moves, and the menu buttons.
// Every handler reads the devices' state (SDL_GetKeyState, and the
// pointer in game pixels through the platform's ReadPointer), never the
// event's contents, paints straight onto
// the screen and keeps no state of its own between events.
#ifndef ZORVIK_GAME_INPUT_H
#define ZORVIK_GAME_INPUT_H

#include "game.h"
#include "peg_letters.h"

enum class KeyOutcome {
    kNewGame,     // n is down: nothing else was done; the caller starts a game
    kQuit,        // Escape is down: the caller ends the program
    kRedrawMenu,  // anything else: the caller redraws the menu
};

enum class ClickOutcome {
    kNewGame,  // the New Game button: nothing else was done
    kPainted,  // the move was made and its target painted
};

// One key-down: colour keys (a z s x d c f v) choose, slot keys (1 to 4)
// place the chosen colour into the current row, Return submits a full
// row; the last three only while the game is not over. Repaints each
// placed slot, or else the selection indicator, in the chosen colour
// (with its letter as letters says) and updates the whole screen. Return
// is acted on before Escape is reported.
KeyOutcome HandleKeyDown(SDL_Surface* screen, const ColourTable& colours, GameState& state,
                         PegLetters letters);

// One press of any mouse button at the pointer: New Game, Make Guess
// (with a full row), a palette cell or a slot of the current row, the
// last three only while the game is not over. Repaints the placed slot,
// or else the selection indicator (with its letter as letters says), and
// updates the whole screen.
ClickOutcome HandleMouseButtonDown(SDL_Surface* screen, const ColourTable& colours,
                                   GameState& state, PegLetters letters);

// The palette colour under (x, y) in game pixels, or kEmptySlot for none.
PegColour PaletteColourAt(Sint32 x, Sint32 y);

// The slot index (0 to 3) of the row at row_top under (x, y), or -1.
int SlotAt(Sint32 row_top, Sint32 x, Sint32 y);

// Redraws both menu buttons, the one under the pointer in the lighter
// grey (Make Guess only while the game is not over), with their labels in
// the default font, and updates only the menu strip.
void DrawMenu(SDL_Surface* screen, const GameState& state);

// Scores the current row (callers check it is full and the game is not
// over), moves one row up and stores the result in won. After the tenth
// row without a win it reveals the code (its pegs lettered as letters
// says), draws "You Lose!" and updates the whole screen.
void SubmitGuess(SDL_Surface* screen, const ColourTable& colours, GameState& state,
                 PegLetters letters);

#endif
