/*
 * Paints a peg as a filled rectangle and, with letters shown, its key letter over that fill, so
 * the fill has to come first. The compile-time checks establish what the painting relies on: a
 * glyph for each colour key, enough contrast, and room for the glyph. A key, colour or size that
 * breaks one of them stops the build.
 */
#include "peg_letters.h"

namespace {

// By letter, not through GlyphOf: a pointer compared with null is no
// constant expression to a compiler that instruments pointers.
constexpr bool HasGlyph(char letter) {
    for (const LetterGlyph& glyph : kLetterGlyphs) {
        if (glyph.letter == letter) {
            return true;
        }
    }
    return false;
}

constexpr bool EveryColourKeyHasAGlyph() {
    for (PegColour colour = 1; colour <= kColourCount; ++colour) {
        if (!HasGlyph(KeyLetter(colour))) {
            return false;
        }
    }
    return true;
}
static_assert(EveryColourKeyHasAGlyph(), "a colour key has no letter glyph");

constexpr bool EveryLetterContrastsEnough() {
    for (PegColour colour = 1; colour <= kColourCount; ++colour) {
        // LetterColour already picks the better of black and white, so a failure here means
        // neither reaches the minimum on that peg.
        if (ContrastRatio(kPegRgb[colour - 1], kPegRgb[LetterColour(colour) - 1]) <
            kLeastLetterContrast) {
            return false;
        }
    }
    return true;
}
static_assert(EveryLetterContrastsEnough(), "a peg colour has no legible letter colour");

static_assert(kSlotWidth >= kGlyphWidth && kSlotHeight >= kGlyphHeight &&
                  kRevealHeight >= kGlyphHeight && kSelectionIndicator.w >= kGlyphWidth &&
                  kSelectionIndicator.h >= kGlyphHeight,
              "a peg is smaller than a letter");

// One horizontal run of ink at a time, so a glyph row takes one or two
// fills.
void PaintGlyph(SDL_Surface* screen, const LetterGlyph& glyph, const SDL_Rect& at, Uint32 pixel) {
    for (int y = 0; y < kGlyphHeight; ++y) {
        const char* row = glyph.rows[y];
        int x = 0;
        while (x < kGlyphWidth) {
            if (row[x] != '#') {
                ++x;
                continue;
            }
            const int start = x;
            while (x < kGlyphWidth && row[x] == '#') {
                ++x;
            }
            // The row "##......##" gives two runs, start 0 and start 8, each 2 wide and 1 high.
            SDL_Rect run{static_cast<Sint16>(at.x + start), static_cast<Sint16>(at.y + y),
                         static_cast<Uint16>(x - start), 1};
            SDL_FillRect(screen, &run, pixel);
        }
    }
}

}  // namespace

void PaintPeg(SDL_Surface* screen, const SDL_Rect& peg, const ColourTable& colours,
              PegColour colour, PegLetters letters) {
    // SDL_FillRect takes a non-const rectangle and may clip it in place, so it gets a copy and
    // GlyphRect still centres on the full peg.
    SDL_Rect fill = peg;
    SDL_FillRect(screen, &fill, PixelOf(colours, colour));
    if (letters == PegLetters::kShown) {
        // GlyphOf's result is dereferenced unchecked, which holds for colours 1 to 8 because of
        // the glyph assertion above.
        PaintGlyph(screen, *GlyphOf(KeyLetter(colour)), GlyphRect(peg),
                   PixelOf(colours, LetterColour(colour)));
    }
}
