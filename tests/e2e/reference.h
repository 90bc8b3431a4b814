// What the window should show, built in the test from the same pictures
// the game loads: the board picture alone, and the board with a text
// drawn on it by the font module.
#ifndef ZORVIK_TESTS_E2E_REFERENCE_H
#define ZORVIK_TESTS_E2E_REFERENCE_H

#include <SDL.h>

#include <string>
#include <vector>

#include "font.h"
#include "frame.h"
#include "screen_capture.h"

namespace e2e {

// The two pictures, loaded once. Owns both surfaces: free them with
// FreeReference. font borrows font_picture.
struct Reference {
    SDL_Surface* board;
    SDL_Surface* font_picture;
    BitmapFont font;
};

// Loads board.png and 14P_Copperplate_Blue.png from data_directory and
// scans the font. false, with nothing left allocated, when either does
// not load or the board is not kWindowSize square.
bool LoadReference(const std::string& data_directory, Reference& reference);
void FreeReference(Reference& reference);

// The colour of one pixel of a picture, in any pixel format; the
// surface must be locked (SDL_LockSurface) when SDL_MUSTLOCK says so.
Colour ColourAt(SDL_Surface* surface, int x, int y);

// The top-left kWindowSize square of a picture, in any pixel format.
Frame FrameOf(SDL_Surface* surface);

// The top-left side by side square of a picture, in any pixel format,
// row after row from the top; the picture must be at least that big.
std::vector<Colour> PixelsOf(SDL_Surface* surface, int side);

// The board picture as the window shows it once the fade has ended.
Frame BoardFrame(const Reference& reference);

// The board with text drawn at anchor, exactly as a screen surface with
// the pixel layout masks gets it.
Frame BoardWithText(const Reference& reference, const PixelMasks& masks, Point anchor,
                    const char* text);

}  // namespace e2e

#endif
