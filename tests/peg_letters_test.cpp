// Key letters on the pegs: the glyphs themselves, the choice of black or
// white by contrast, and the painting of a lettered peg on a paletted and
// on a true-colour screen of the dummy driver, every pixel of the screen
// read back.
#include "peg_letters.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game_screen.h"
#include "screen_setup.h"
#include "start.h"
#include "test_pictures.h"

namespace {

// The key letters of colours 1 to 8 as the board's palette shows them,
// in upper case.
constexpr const char* kLetters = "AZSXDCFV";

bool Ink(const LetterGlyph& glyph, int x, int y) {
    return x >= 0 && x < kGlyphWidth && y >= 0 && y < kGlyphHeight && glyph.rows[y][x] == '#';
}

// Whether the ink pixel (x, y) lies in some 2 by 2 square of ink.
bool InTwoByTwo(const LetterGlyph& glyph, int x, int y) {
    for (int dy = -1; dy <= 0; ++dy) {
        for (int dx = -1; dx <= 0; ++dx) {
            if (Ink(glyph, x + dx, y + dy) && Ink(glyph, x + dx + 1, y + dy) &&
                Ink(glyph, x + dx, y + dy + 1) && Ink(glyph, x + dx + 1, y + dy + 1)) {
                return true;
            }
        }
    }
    return false;
}

TEST(LetterGlyphs, EachColourShowsItsKeysLetterFilling10By14WithStrokesTwoWide) {
    for (PegColour colour = 1; colour <= kColourCount; ++colour) {
        SCOPED_TRACE("colour " + std::to_string(colour));
        ASSERT_EQ(KeyLetter(colour), kLetters[colour - 1]);
        const LetterGlyph* glyph = GlyphOf(KeyLetter(colour));
        ASSERT_NE(glyph, nullptr);
        bool top = false, bottom = false, left = false, right = false;
        for (int y = 0; y < kGlyphHeight; ++y) {
            const std::string row = glyph->rows[y];
            ASSERT_EQ(row.size(), static_cast<size_t>(kGlyphWidth)) << "row " << y;
            ASSERT_EQ(row.find_first_not_of("#."), std::string::npos) << "row " << y;
            for (int x = 0; x < kGlyphWidth; ++x) {
                if (!Ink(*glyph, x, y)) {
                    continue;
                }
                EXPECT_TRUE(InTwoByTwo(*glyph, x, y))
                    << "a stroke 1 pixel wide at " << x << ", " << y;
                top = top || y == 0;
                bottom = bottom || y == kGlyphHeight - 1;
                left = left || x == 0;
                right = right || x == kGlyphWidth - 1;
            }
        }
        // Ink from edge to edge: the letter is as tall and wide as its box.
        EXPECT_TRUE(top && bottom && left && right);
    }
}

TEST(LetterGlyphs, AnyTwoDifferInAtLeastTwentyPixels) {
    for (int a = 0; a < kColourCount; ++a) {
        for (int b = a + 1; b < kColourCount; ++b) {
            int differing = 0;
            for (int y = 0; y < kGlyphHeight; ++y) {
                for (int x = 0; x < kGlyphWidth; ++x) {
                    differing += Ink(kLetterGlyphs[a], x, y) != Ink(kLetterGlyphs[b], x, y);
                }
            }
            EXPECT_GE(differing, 20)
                << kLetterGlyphs[a].letter << " and " << kLetterGlyphs[b].letter;
        }
    }
    EXPECT_EQ(GlyphOf('Q'), nullptr);
}

// ---- Contrast ----

double ReferenceLinear(int channel) {
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double ReferenceContrast(const Rgb& a, const Rgb& b) {
    const auto luminance = [](const Rgb& rgb) {
        return 0.2126 * ReferenceLinear(rgb.red) + 0.7152 * ReferenceLinear(rgb.green) +
               0.0722 * ReferenceLinear(rgb.blue);
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(LetterContrast, LinearChannelMatchesThePowerFunctionOnEveryLevel) {
    for (int channel = 0; channel <= 255; ++channel) {
        EXPECT_NEAR(LinearChannel(static_cast<Uint8>(channel)), ReferenceLinear(channel), 1e-12)
            << channel;
    }
    static_assert(ContrastRatio(Rgb{0, 0, 0}, Rgb{255, 255, 255}) > 20.999);
    EXPECT_NEAR(ContrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio({118, 118, 118}, {255, 255, 255}),
                ReferenceContrast({118, 118, 118}, {255, 255, 255}), 1e-9);
    EXPECT_DOUBLE_EQ(ContrastRatio({10, 200, 30}, {10, 200, 30}), 1.0);
}

struct LetterChoice {
    PegColour colour;
    PegColour letter;  // kBlack or kWhite
    double contrast;   // the WCAG ratio of that letter on the peg, to 2 places
};
// Red with black is the lowest (5.25); blue alone takes white (8.59);
// black pegs take white, everything else black.
constexpr LetterChoice kChoices[] = {
    {1, kWhite, 21.00}, {2, kBlack, 21.00}, {3, kBlack, 5.25},  {4, kBlack, 15.30},
    {5, kBlack, 19.56}, {6, kWhite, 8.59},  {7, kBlack, 16.75}, {8, kBlack, 6.70},
};

TEST(LetterContrast, EachPegTakesTheBetterOfBlackAndWhite) {
    for (const LetterChoice& choice : kChoices) {
        const Rgb& peg = kPegRgb[choice.colour - 1];
        EXPECT_EQ(LetterColour(choice.colour), choice.letter) << "colour " << choice.colour;
        const double ratio = ReferenceContrast(peg, kPegRgb[choice.letter - 1]);
        EXPECT_NEAR(ratio, choice.contrast, 0.005) << "colour " << choice.colour;
        EXPECT_NEAR(ContrastRatio(peg, kPegRgb[choice.letter - 1]), ratio, 1e-9);
        EXPECT_GE(ratio, ReferenceContrast(peg, kPegRgb[kBlack + kWhite - choice.letter - 1]));
    }
}

// ---- Painting ----

// A peg's rectangle and where its glyph's top-left pixel should land:
// 14 pixels in from the left of a 39-pixel peg, 49 of the 109-pixel
// indicator; 7 down in a 29-pixel row, 5 in a 24-pixel strip.
struct PegPlace {
    const char* name;
    SDL_Rect peg;
    int glyph_left;
    int glyph_top;
};
const PegPlace kPlaces[] = {
    {"slot 1 of row 10", {116, 421, 39, 29}, 130, 428},
    {"slot 4 of row 1", {296, 97, 39, 29}, 310, 104},
    {"reveal cell 3", {236, 42, 39, 24}, 250, 47},
    {"selection indicator", {361, 437, 109, 24}, 410, 442},
};

bool Inside(const SDL_Rect& rect, int x, int y) {
    return x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
}

class PegLettersOnScreen : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenGameScreen(GetParam(), screen_));
        colours_ = MapColours(screen_->format);
        // A menu grey: an exact entry of the game's palette, and neither a
        // peg colour nor a letter's.
        backdrop_ = SDL_MapRGB(screen_->format, kMenuGrey.red, kMenuGrey.green, kMenuGrey.blue);
    }
    void TearDown() override { SDL_Quit(); }

    SDL_Surface* screen_ = nullptr;
    ColourTable colours_{};
    Uint32 backdrop_ = 0;
};

// Every pixel of the screen: the backdrop outside the peg, the letter's
// colour exactly on the glyph's ink, the peg's colour everywhere else in
// the peg; and without letters the peg's colour all over it.
TEST_P(PegLettersOnScreen, LetterInTheContrastingColourInsideThePegAndNothingOutside) {
    for (PegLetters letters : {PegLetters::kShown, PegLetters::kNone}) {
        for (const LetterChoice& choice : kChoices) {
            for (const PegPlace& place : kPlaces) {
                const std::string where = std::string(place.name) + ", colour " +
                                          std::to_string(choice.colour) +
                                          (letters == PegLetters::kShown ? ", letters" : "");
                SDL_FillRect(screen_, nullptr, backdrop_);
                PaintPeg(screen_, place.peg, colours_, choice.colour, letters);
                const Rgb& peg = kPegRgb[choice.colour - 1];
                const Rgb& ink = kPegRgb[choice.letter - 1];
                const LetterGlyph& glyph = *GlyphOf(kLetters[choice.colour - 1]);
                int wrong = 0;
                int ink_pixels = 0;
                for (int y = 0; y < kScreenHeight; ++y) {
                    for (int x = 0; x < kScreenWidth; ++x) {
                        const Shown shown = ShownAt(screen_, x, y);
                        bool right = false;
                        if (!Inside(place.peg, x, y)) {
                            right = Same(shown, kMenuGrey);
                        } else if (letters == PegLetters::kShown &&
                                   Ink(glyph, x - place.glyph_left, y - place.glyph_top)) {
                            right = Same(shown, ink);
                            ++ink_pixels;
                        } else {
                            right = Same(shown, peg);
                        }
                        if (!right && ++wrong <= 3) {
                            ADD_FAILURE()
                                << where << ": (" << x << ", " << y << ") shows " << int{shown.red}
                                << ", " << int{shown.green} << ", " << int{shown.blue};
                        }
                    }
                }
                EXPECT_EQ(wrong, 0) << where;
                EXPECT_EQ(ink_pixels > 0, letters == PegLetters::kShown) << where;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, PegLettersOnScreen, testing::Values(8, 32),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Bits";
                         });

}  // namespace
