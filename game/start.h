// Finding the data files, mapping the peg colours, and setting up a game.
#ifndef ZORVIK_GAME_START_H
#define ZORVIK_GAME_START_H

#include <cstdlib>

#include "game.h"

// The paths of the two pictures and the folder of the message catalogs,
// chosen once at start-up. Static strings.
struct DataPaths {
    const char* board;
    const char* font;
    const char* catalogs;  // <catalogs>/de/LC_MESSAGES/zorvik.mo
};

// The installed paths, in the data folder the build was configured with
// (<prefix>/share/games/zorvik by default), when both pictures exist there (tested with stat,
// the font only if the board exists), with the installed catalogs
// (<prefix>/share/locale); otherwise the bare file names and the folder
// "locale", relative to the working directory and not tested.
DataPaths FindDataFiles();

// The pixels of the eight peg colours in format.
ColourTable MapColours(const SDL_PixelFormat* format);

// Starts a new game: seeds rand with the time in seconds, loads the board
// picture from board_path, on a true-colour screen converts it to the
// screen's format (the loaded surface freed at once), fades it in over the
// whole screen (18 blits, each shown as a pass, ShowPass; the fade stops
// early once the display is gone), frees it, draws a new secret and
// resets every field of state. Paints nothing but the board.
// When the picture does not load it prints "Board didnt load: <reason>"
// on standard output, changes nothing and returns 0; else returns 1.
Sint32 StartGame(SDL_Surface* screen, const char* board_path, GameState& state);

// The number of values rand returns, 0 to RAND_MAX: 2^31 under glibc and
// Emscripten's C library, 2^15 under some others.
inline constexpr Sint64 kRandomRange = Sint64{RAND_MAX} + 1;

// A peg colour from one value of rand (0 to range - 1), scaled by its
// high bits: 1 + value * 8 / range.
constexpr PegColour ColourFromRandom(Sint64 value, Sint64 range = kRandomRange) {
    return static_cast<PegColour>(1 + value * kColourCount / range);
}

#endif
