// What a peg looks like in the window: its colour all over, or, with
// --letters, its colour with its key letter on it in black or white.
// The letter's colour and place are worked out here on the test side
// (the WCAG 2 contrast ratio, the centre of the peg); only the letters'
// shapes come from the game's own glyph table.
#ifndef ZORVIK_TESTS_E2E_PEG_LOOK_H
#define ZORVIK_TESTS_E2E_PEG_LOOK_H

#include "board_layout.h"
#include "colour.h"
#include "frame.h"

namespace e2e {

enum class PegLook {
    kPlain,     // the game as started without options
    kLettered,  // the game as started with --letters
};

// The WCAG 2 contrast ratio of two colours, 1 to 21.
double ContrastRatio(const Colour& a, const Colour& b);

// Black or white, whichever contrasts more with peg colour (1 to 8).
Colour LetterColourOn(int colour);

// The pixels of area that a peg's letter covers: the key letter's 10 by
// 14 glyph, centred (an odd pixel to the right and below).
bool LetterInk(const Area& area, int colour, int x, int y);

// Paints into frame a peg of colour (1 to 8) over area as it should look.
void PaintExpectedPeg(Frame& frame, const Area& area, int colour, PegLook look);

// Whether frame shows exactly such a peg over area, to the pixel.
bool ShowsPeg(const Frame& frame, const Area& area, int colour, PegLook look);

}  // namespace e2e

#endif
