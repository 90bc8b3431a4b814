/*
 * These tests draw and measure short texts with fonts whose marker columns are known, then compare
 * the exact screen columns that received ink. Scan ties a picture to the font made from it, the
 * drawing functions paint onto a fresh surface, and InkColumns reads a row back as a list to
 * compare with Span and Join. Together they fix the rounding of glyph positions, the advance of
 * the pen and the treatment of codes without a glyph.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font.h"
#include "test_pictures.h"

namespace {

constexpr int kPictureHeight = 5;                        // glyphs are 4 rows tall
// The body of '!' is columns 1 to 3 and that of the quotation mark columns 6 to 8, so both advance
// the pen by 3.
const std::vector<int> kTwelvePixelMarkers{0, 4, 5, 9};  // edges 0,1, 4,6, 9,10

// The font holds a plain pointer to the picture, so the two travel together. Moving the struct is
// fine, because the surface itself stays where it is.
struct ScannedFont {
    SurfacePtr picture;
    BitmapFont font;
};

ScannedFont Scan(SurfacePtr picture) {
    ScannedFont scanned{std::move(picture), {}};
    // The pointer is taken from the member, since the parameter is empty after the move.
    scanned.font.surface = scanned.picture.get();
    FontScanGlyphs(scanned.font);
    return scanned;
}

ScannedFont TwelvePixelFont() {
    return Scan(MakeFontPicture(12, kPictureHeight, kTwelvePixelMarkers));
}

// The columns of row y on which ink landed.
std::vector<int> InkColumns(const SDL_Surface* surface, int y) {
    std::vector<int> columns;
    // Ink is mapped to the surface's own format and compared exactly, so a blended or differently
    // coloured pixel does not count.
    const Uint32 ink = Map(surface, kInk);
    for (int x = 0; x < surface->w; ++x) {
        if (ReadPixel(surface, x, y) == ink) {
            columns.push_back(x);
        }
    }
    return columns;
}

// Both ends are included, and a last below first gives an empty list.
std::vector<int> Span(int first, int last) {
    std::vector<int> columns;
    for (int x = first; x <= last; ++x) {
        columns.push_back(x);
    }
    return columns;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FontDrawText, PlacesEachGlyphBodyByThePenAndTheHalfRun) {
    struct Case {
        const char* name;
        const char* text;
        Sint32 x;
        std::vector<int> ink;
    };
    // The expected columns follow from a cell that starts half the left run before the pen,
    // truncated toward zero, and is copied from the middle of that run. For '!' at pen 10, 9.5
    // becomes 9 and the body follows one column later, at 10. At pen 0, -0.5 becomes 0, so the
    // body starts at 1 and not at the pen.
    const Case cases[] = {
        {"exclamation mark, odd run drops the half downward", "!", 10, Span(10, 12)},
        {"two exclamation marks, second pen at 13", "!!", 10, Span(10, 15)},
        {"space advances by the exclamation mark's body", "! !", 10,
         Join(Span(10, 12), Span(16, 18))},
        {"quotation mark, even run of 2", "\"", 10, Span(10, 12)},
        {"negative result truncates toward zero", "!", 0, Span(1, 3)},
        {"pen left of the surface", "!", -2, Span(0, 1)},
    };
    for (const Case& c : cases) {
        ScannedFont scanned = TwelvePixelFont();
        SurfacePtr screen = MakeSurface(40, 20, 32);
        FontDrawText(screen.get(), scanned.font, c.x, 3, c.text);
        EXPECT_EQ(InkColumns(screen.get(), 3), c.ink) << c.name;
        // Picture row 1 lands on the given y, so the four glyph rows cover y = 3 to 6. Rows 2 and
        // 7 must stay empty.
        EXPECT_EQ(InkColumns(screen.get(), 3 + kPictureHeight - 2), c.ink) << c.name;
        EXPECT_TRUE(InkColumns(screen.get(), 2).empty()) << c.name << ": marker row drawn";
        EXPECT_TRUE(InkColumns(screen.get(), 3 + kPictureHeight - 1).empty()) << c.name;
    }
}

TEST(FontDrawText, OddLeftRunOfThreeAtNegativeAndPositivePens) {
    // Runs of 3 around bodies of 2: "!" body at picture columns 3 and 4.
    ScannedFont scanned = Scan(MakeFontPicture(11, kPictureHeight, MarkerColumnsFor({2, 2}, 3)));
    struct Case {
        Sint32 pen;
        std::vector<int> ink;
    };
    // The cell starts 1.5 columns left of the pen: 8.5 -> 8 at pen 10, but
    // -0.5 -> 0 at pen 1 and -1.5 -> -1 at pen 0.
    const Case cases[] = {{10, Span(10, 11)}, {1, Span(2, 3)}, {0, Span(1, 2)}};
    // Copying starts at picture column 1, the middle of the run over columns 0 to 2, so the body
    // at column 3 lands two columns after the cell's start: 8 + 2 = 10, 0 + 2 = 2 and -1 + 2 = 1.
    for (const Case& c : cases) {
        SurfacePtr screen = MakeSurface(20, 10, 32);
        FontDrawText(screen.get(), scanned.font, c.pen, 0, "!");
        EXPECT_EQ(InkColumns(screen.get(), 0), c.ink) << "pen " << c.pen;
    }
}

TEST(FontDrawText, DrawsNoBackgroundAndNothingForCodesWithoutAGlyph) {
    ScannedFont scanned = TwelvePixelFont();
    SurfacePtr screen = MakeSurface(40, 10, 32);
    const Uint32 backdrop = SDL_MapRGB(screen->format, 200, 10, 10);
    SDL_FillRect(screen.get(), nullptr, backdrop);
    // Codes 1 to 31 and codes past the last glyph ('#' and up here).
    FontDrawText(screen.get(), scanned.font, 5, 1, "\x01\x1f#~\x80\xff");
    // Three runs enclose two glyphs, codes 33 and 34. Other codes above the space must neither
    // draw nor move the pen.
    EXPECT_EQ(FontTextWidth(scanned.font, "\x01\x1f#~\x80\xff"), 0);
    FontDrawText(screen.get(), scanned.font, 5, 1, "!");
    for (int y = 0; y < screen->h; ++y) {
        for (int x = 0; x < screen->w; ++x) {
            // The four glyph rows start at y = 1 and the three body columns at x = 5. Pixels
            // around them must keep the backdrop, which shows that the picture's background was
            // not copied.
            const bool inked = y >= 1 && y <= 4 && x >= 5 && x <= 7;
            EXPECT_EQ(ReadPixel(screen.get(), x, y), inked ? Map(screen.get(), kInk) : backdrop)
                << x << "," << y;
        }
    }
}

TEST(FontDrawText, CodesAbove127AreGlyphsLikeAnyOther) {
    // 224 runs: glyphs for 33 to 255, each body one column, each inked in
    // a colour of its own.
    std::vector<int> bodies(223, 1);
    const std::vector<int> markers = MarkerColumnsFor(bodies, 1);
    SurfacePtr picture = MakeFontPicture(markers.back() + 1, 3, markers);
    for (int code = 33; code <= 255; ++code) {
        // One-pixel runs and bodies alternate from column 0, so code 33 has its body in column 1
        // and code 255 in column 445.
        const int body_column = 2 * (code - 33) + 1;
        for (int y = 1; y < 3; ++y) {
            // The red value is the code itself, so the colour on screen tells which glyph was
            // drawn.
            PutPixel(picture.get(), body_column, y, SDL_MapRGB(picture->format, code, 0, 1));
        }
    }
    ScannedFont scanned = Scan(std::move(picture));
    for (int code : {128, 200, 255}) {
        SurfacePtr screen = MakeSurface(20, 4, 32);
        // Where char is signed these codes are negative, so the font code must treat them as
        // unsigned before it looks up a glyph.
        const char text[] = {static_cast<char>(code), '\0'};
        FontDrawText(screen.get(), scanned.font, 10, 0, text);
        EXPECT_EQ(ReadPixel(screen.get(), 10, 0), SDL_MapRGB(screen->format, code, 0, 1)) << code;
        EXPECT_EQ(FontTextWidth(scanned.font, text), 1) << code;
    }
}

TEST(FontDrawText, FontWithoutAPictureDrawsNothingAndStillAdvances) {
    ScannedFont scanned = TwelvePixelFont();
    // The copy keeps the scanned edges, so widths can still be measured after the picture is taken
    // away.
    BitmapFont no_picture = scanned.font;
    no_picture.surface = nullptr;
    SurfacePtr screen = MakeSurface(40, 10, 32);
    FontDrawText(screen.get(), no_picture, 5, 1, "!\"!");
    EXPECT_TRUE(InkColumns(screen.get(), 1).empty());
    EXPECT_EQ(FontTextWidth(no_picture, "!\"!"), 9);
}

TEST(FontTextWidth, SumsTheAdvances) {
    ScannedFont scanned = TwelvePixelFont();
    struct Case {
        const char* text;
        Sint32 width;
    };
    // The width is the sum of the body widths without the runs between them, and a space counts as
    // much as '!'.
    const Case cases[] = {{"", 0}, {"!", 3}, {"!!", 6}, {"! !", 9}, {" ", 3}, {"\"!", 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(FontTextWidth(scanned.font, c.text), c.width) << '"' << c.text << '"';
    }
}

TEST(FontDrawCentred, HalvesTheSurfaceAndTheTextSeparately) {
    ScannedFont scanned = TwelvePixelFont();
    SurfacePtr screen = MakeSurface(480, 6, 32);
    FontDrawCentred(screen.get(), scanned.font, 0, "!!");  // pen 240 - 3 = 237
    EXPECT_EQ(InkColumns(screen.get(), 0), Span(237, 242));

    SurfacePtr odd = MakeSurface(480, 6, 32);
    // Halving the difference instead, (480 - 9) / 2, would give 235 and move texts of odd width
    // one pixel to the left.
    FontDrawCentred(odd.get(), scanned.font, 0, "!!!");  // 240 - 9 / 2 = 236, not 235
    EXPECT_EQ(InkColumns(odd.get(), 0), Span(236, 244));

    SurfacePtr empty = MakeSurface(480, 6, 32);
    FontDrawCentred(empty.get(), scanned.font, 0, "");
    EXPECT_TRUE(InkColumns(empty.get(), 0).empty());
}

}  // namespace
