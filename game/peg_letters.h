// Key letters on the pegs, for players who cannot tell some of the eight
// colours apart (the --letters option): every peg the game paints, in the
// rows, in the chosen colour's frame and in the revealed code, can carry
// the upper-case letter of its colour's key (controls.h), centred, in
// black or in white, whichever contrasts more with the peg.
//
// The letters are shapes of their own: 10 by 14 pixel bitmaps whose
// strokes are at least 2 pixels wide, painted with SDL_FillRect in the
// ColourTable's black or white, so that they come out exactly on a
// paletted screen as on a true-colour one and nothing is allocated.
#ifndef ZORVIK_GAME_PEG_LETTERS_H
#define ZORVIK_GAME_PEG_LETTERS_H

#include <SDL.h>

#include <array>

#include "controls.h"
#include "game.h"

// Whether pegs carry their key letters; kNone paints plain colour, as the
// game does without the option.
enum class PegLetters {
    kNone,
    kShown,
};

inline constexpr int kGlyphWidth = 10;
inline constexpr int kGlyphHeight = 14;

// One letter: kGlyphHeight rows from the top, each kGlyphWidth characters
// from the left, '#' for ink and '.' for the peg showing through.
struct LetterGlyph {
    char letter;
    std::array<const char*, kGlyphHeight> rows;
};

// The upper-case glyphs of the eight colour keys. Diagonal strokes run 3
// pixels across, so that they too are 2 pixels wide at right angles.
// clang-format off
inline constexpr std::array<LetterGlyph, kColourCount> kLetterGlyphs{{
    {'A', {"..######..",
           ".########.",
           "###....###",
           "##......##",
           "##......##",
           "##......##",
           "##......##",
           "##########",
           "##########",
           "##......##",
           "##......##",
           "##......##",
           "##......##",
           "##......##"}},
    {'Z', {"##########",
           "##########",
           ".......###",
           "......###.",
           ".....###..",
           ".....###..",
           "....###...",
           "...###....",
           "..###.....",
           "..###.....",
           ".###......",
           "###.......",
           "##########",
           "##########"}},
    {'S', {"..########",
           ".#########",
           "###.......",
           "##........",
           "##........",
           "###.......",
           ".########.",
           ".########.",
           ".......###",
           "........##",
           "........##",
           ".......###",
           "#########.",
           "########.."}},
    {'X', {"###....###",
           "###....###",
           ".###..###.",
           ".###..###.",
           "..######..",
           "..######..",
           "...####...",
           "...####...",
           "..######..",
           "..######..",
           ".###..###.",
           ".###..###.",
           "###....###",
           "###....###"}},
    {'D', {"########..",
           "#########.",
           "##.....###",
           "##......##",
           "##......##",
           "##......##",
           "##......##",
           "##......##",
           "##......##",
           "##......##",
           "##......##",
           "##.....###",
           "#########.",
           "########.."}},
    {'C', {"..########",
           ".#########",
           "###.......",
           "##........",
           "##........",
           "##........",
           "##........",
           "##........",
           "##........",
           "##........",
           "##........",
           "###.......",
           ".#########",
           "..########"}},
    {'F', {"##########",
           "##########",
           "##........",
           "##........",
           "##........",
           "##........",
           "########..",
           "########..",
           "##........",
           "##........",
           "##........",
           "##........",
           "##........",
           "##........"}},
    {'V', {"##......##",
           "##......##",
           "##......##",
           "##......##",
           "##......##",
           "###....###",
           ".##....##.",
           ".###..###.",
           "..##..##..",
           "..######..",
           "...####...",
           "...####...",
           "....##....",
           "....##...."}},
}};
// clang-format on

constexpr char UpperCase(char letter) {
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

// The letter shown on pegs of colour (1 to 8): its key's, in upper case as
// on the keycaps. SDL's symbols for letter keys are their ASCII codes.
constexpr char KeyLetter(PegColour colour) {
    return UpperCase(static_cast<char>(kColourKeys[colour - 1]));
}

// The glyph of letter, or null when the table has none.
constexpr const LetterGlyph* GlyphOf(char letter) {
    for (const LetterGlyph& glyph : kLetterGlyphs) {
        if (glyph.letter == letter) {
            return &glyph;
        }
    }
    return nullptr;
}

// ---- Contrast, as WCAG 2 measures it ----

// x to the power 2.4 for x in [0, 1], as x squared times the fifth root
// of x squared; the root by Newton's method, which from 1 falls to it.
constexpr double PowerTwoPointFour(double x) {
    const double square = x * x;
    if (square == 0) {
        return 0;
    }
    double root = 1;
    for (int step = 0; step < 64; ++step) {
        const double fourth = root * root * root * root;
        root = (4 * root + square / fourth) / 5;
    }
    return square * root;
}

// One sRGB channel (0 to 255) in linear light, 0 to 1.
constexpr double LinearChannel(Uint8 channel) {
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : PowerTwoPointFour((value + 0.055) / 1.055);
}

// The relative luminance of a colour: 0 for black, 1 for white.
constexpr double RelativeLuminance(const Rgb& rgb) {
    return 0.2126 * LinearChannel(rgb.red) + 0.7152 * LinearChannel(rgb.green) +
           0.0722 * LinearChannel(rgb.blue);
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black and
// white), whichever is the lighter.
constexpr double ContrastRatio(const Rgb& a, const Rgb& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

// kBlack or kWhite: the one that contrasts more with a peg of colour (1
// to 8); black on a tie.
constexpr PegColour LetterColour(PegColour colour) {
    const Rgb& peg = kPegRgb[colour - 1];
    return ContrastRatio(peg, kPegRgb[kWhite - 1]) > ContrastRatio(peg, kPegRgb[kBlack - 1])
               ? kWhite
               : kBlack;
}

// The lowest contrast a letter may have against its peg: WCAG 2's level
// for normal text.
inline constexpr double kLeastLetterContrast = 4.5;

// The glyph's rectangle in a peg's, centred (any odd pixel to the right
// and below). Pegs are larger than a glyph.
constexpr SDL_Rect GlyphRect(const SDL_Rect& peg) {
    return {static_cast<Sint16>(peg.x + (peg.w - kGlyphWidth) / 2),
            static_cast<Sint16>(peg.y + (peg.h - kGlyphHeight) / 2), kGlyphWidth, kGlyphHeight};
}

// Fills peg, a slot, a reveal cell or the selection indicator, on screen
// with the pixel of colour (1 to 8) from colours; with kShown, then
// paints the colour's key letter centred on it in the pixel of
// LetterColour. Updates nothing on the display and allocates nothing.
void PaintPeg(SDL_Surface* screen, const SDL_Rect& peg, const ColourTable& colours,
              PegColour colour, PegLetters letters);

#endif
