/*
 * Works out pixel by pixel how a peg should look, then either paints that into a frame or compares
 * a captured frame with it. Painting and checking make the same choice at each pixel, ink or peg
 * colour: LetterInk decides whether the glyph covers the pixel, and LetterColourOn picks the ink
 * by contrast ratio. The plain look never asks for ink.
 */
#include "peg_look.h"

#include <algorithm>
#include <cmath>

// The game's glyph table; everything else here is the test's own.
#include "peg_letters.h"

namespace e2e {

namespace {

// The letters of colours 1 to 8: the keys a z s x d c f v, in upper case.
constexpr const char* kKeyLetters = "AZSXDCFV";
constexpr int kLetterWidth = 10;
constexpr int kLetterHeight = 14;
constexpr Colour kBlackInk{0, 0, 0};
constexpr Colour kWhiteInk{255, 255, 255};

double Linear(std::uint8_t channel) {
    const double value = channel / 255.0;
    // Undoes the sRGB curve: channel 10 (0.0392) still takes the straight part, 11 (0.0431) the
    // power.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const Colour& colour) {
    return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) +
           0.0722 * Linear(colour.blue);
}

int Width(const Area& area) { return area.right - area.left + 1; }
int Height(const Area& area) { return area.bottom - area.top + 1; }

}  // namespace

double ContrastRatio(const Colour& a, const Colour& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The lighter goes on top, so the order of a and b doesn't matter; black and white give 1.05 /
    // 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colour LetterColourOn(int colour) {
    const Colour peg = PegColour(colour);
    return ContrastRatio(peg, kWhiteInk) > ContrastRatio(peg, kBlackInk) ? kWhiteInk : kBlackInk;
}

bool LetterInk(const Area& area, int colour, int x, int y) {
    const LetterGlyph* glyph = GlyphOf(kKeyLetters[colour - 1]);
    // Area edges are inclusive, and the halving drops the remainder: a peg 31 wide leaves 10
    // columns left of the letter and 11 right of it.
    const int column = x - (area.left + (Width(area) - kLetterWidth) / 2);
    const int row = y - (area.top + (Height(area) - kLetterHeight) / 2);
    return glyph != nullptr && column >= 0 && column < kLetterWidth && row >= 0 &&
           row < kLetterHeight && glyph->rows[row][column] == '#';
}

void PaintExpectedPeg(Frame& frame, const Area& area, int colour, PegLook look) {
    for (int y = area.top; y <= area.bottom; ++y) {
        for (int x = area.left; x <= area.right; ++x) {
            const bool ink = look == PegLook::kLettered && LetterInk(area, colour, x, y);
            frame.pixels[y * kWindowSize + x] = ink ? LetterColourOn(colour) : PegColour(colour);
        }
    }
}

bool ShowsPeg(const Frame& frame, const Area& area, int colour, PegLook look) {
    for (int y = area.top; y <= area.bottom; ++y) {
        for (int x = area.left; x <= area.right; ++x) {
            const bool ink = look == PegLook::kLettered && LetterInk(area, colour, x, y);
            if (!(frame.At(x, y) == (ink ? LetterColourOn(colour) : PegColour(colour)))) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace e2e
