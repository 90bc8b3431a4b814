// Checks the committed font picture against the font module's layout rules
// and against the places where the game draws its texts: every label must
// stay inside its button, the messages left of the window's right edge and
// the "X" marks inside their board row.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "font.h"
#include "geometry.h"
#include "test_pictures.h"

namespace {

const std::string kPicturePath = std::string(ZORVIK_DATA_DIR) + "/14P_Copperplate_Blue.png";

constexpr int kFirstGlyph = 33;  // '!'
constexpr int kLastGlyph = 126;  // '~'
constexpr int kExpectedRuns = kLastGlyph - kFirstGlyph + 2;
// A button's lower label line starts 20 rows into the 38-row button and
// covers H - 1 rows.
constexpr int kMaxPictureHeight = 19;

constexpr int kScreenSize = kScreenWidth;
// Wider than the window, so that ink beyond x = 479 is seen, not clipped.
constexpr int kWideSurfaceWidth = 640;
// Backdrop of the drawing tests. Any ink of alpha 1 or more darkens its
// red channel, so every inked pixel shows up as a change.
constexpr Uint8 kBackdrop = 255;

SurfacePtr LoadPicture() { return SurfacePtr(IMG_Load(kPicturePath.c_str())); }

BitmapFont ScanPicture(SDL_Surface* picture) {
    BitmapFont font{};
    font.surface = picture;
    FontScanGlyphs(font);
    return font;
}

Uint8 Alpha(SDL_Surface* surface, int x, int y) {
    Uint8 red, green, blue, alpha;
    SDL_GetRGBA(GetPixel(surface, x, y), surface->format, &red, &green, &blue, &alpha);
    return alpha;
}

// Any pixel in columns [first, end) of rows 1 to H - 1 not fully transparent.
bool HasInk(SDL_Surface* picture, int first, int end) {
    for (int y = 1; y < picture->h; ++y) {
        for (int x = first; x < end; ++x) {
            if (Alpha(picture, x, y) != 0) {
                return true;
            }
        }
    }
    return false;
}

// Bounding box of the pixels a drawing changed; changed is false when it
// changed none.
struct ChangedBox {
    bool changed = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Draws text at pen (x, y) on a fresh 32-bit surface filled with the
// backdrop and returns where pixels differ from it.
ChangedBox DrawAndFindChanges(const BitmapFont& font, int width, int height, int x, int y,
                              const char* text) {
    SurfacePtr target(SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0x00FF0000, 0x0000FF00,
                                           0x000000FF, 0));
    ChangedBox box;
    if (target == nullptr) {
        ADD_FAILURE() << "SDL_CreateRGBSurface: " << SDL_GetError();
        return box;
    }
    const Uint32 backdrop = SDL_MapRGB(target->format, kBackdrop, kBackdrop, kBackdrop);
    SDL_FillRect(target.get(), nullptr, backdrop);
    FontDrawText(target.get(), font, x, y, text);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            if (GetPixel(target.get(), column, row) == backdrop) {
                continue;
            }
            if (!box.changed) {
                box = {true, column, row, column, row};
            }
            box.left = std::min(box.left, column);
            box.right = std::max(box.right, column);
            box.top = std::min(box.top, row);
            box.bottom = std::max(box.bottom, row);
        }
    }
    return box;
}

TEST(FontPicture, HasOneGlyphPerPrintableCodeAndFitsTheLabelLines) {
    SurfacePtr picture = LoadPicture();
    ASSERT_NE(picture, nullptr) << kPicturePath << ": " << IMG_GetError();
    ASSERT_EQ(picture->format->BytesPerPixel, 4);
    EXPECT_NE(picture->format->Amask, 0u) << "the picture needs an alpha channel";
    const BitmapFont font = ScanPicture(picture.get());
    EXPECT_EQ(font.run_count, kExpectedRuns);
    EXPECT_LE(font.height, kMaxPictureHeight);
    EXPECT_EQ(Alpha(picture.get(), 0, picture->h - 1), 0) << "background must be transparent";
}

TEST(FontPicture, EveryGlyphHasInkAndEveryRunIsClearBelowTheMarkerRow) {
    SurfacePtr picture = LoadPicture();
    ASSERT_NE(picture, nullptr) << kPicturePath << ": " << IMG_GetError();
    const BitmapFont font = ScanPicture(picture.get());
    ASSERT_EQ(font.run_count, kExpectedRuns);
    const Sint32* edges = font.marker_edges;
    for (int run = 0; run < font.run_count; ++run) {
        // The last run reaches the right edge and is recorded as ending on
        // the last column, not after it.
        const int end = run + 1 == font.run_count ? picture->w : edges[2 * run + 1];
        EXPECT_FALSE(HasInk(picture.get(), edges[2 * run], end)) << "ink under run " << run;
    }
    for (int code = kFirstGlyph; code <= kLastGlyph; ++code) {
        const int k = 2 * (code - kFirstGlyph);
        EXPECT_TRUE(HasInk(picture.get(), edges[k + 1], edges[k + 2]))
            << "no ink for '" << static_cast<char>(code) << "'";
    }
}

// The space advances by the body of '!', so the mark sits in the middle of
// a space-wide body.
TEST(FontPicture, ExclamationMarkIsCentredInItsBody) {
    SurfacePtr picture = LoadPicture();
    ASSERT_NE(picture, nullptr) << kPicturePath << ": " << IMG_GetError();
    const BitmapFont font = ScanPicture(picture.get());
    const int body_first = font.marker_edges[1];
    const int body_end = font.marker_edges[2];
    int ink_first = body_end;
    int ink_last = body_first - 1;
    for (int x = body_first; x < body_end; ++x) {
        if (HasInk(picture.get(), x, x + 1)) {
            ink_first = std::min(ink_first, x);
            ink_last = std::max(ink_last, x);
        }
    }
    ASSERT_LE(ink_first, ink_last) << "'!' has no ink";
    const int left_margin = ink_first - body_first;
    const int right_margin = body_end - 1 - ink_last;
    EXPECT_LE(std::abs(left_margin - right_margin), 1);
}

struct LabelCase {
    const char* text;
    Point pen;
    SDL_Rect button;
};

constexpr LabelCase kLabels[] = {
    {kNewGameButton.upper_text, kNewGameButton.upper_label, kNewGameButton.box},
    {kNewGameButton.lower_text, kNewGameButton.lower_label, kNewGameButton.box},
    {kMakeGuessButton.upper_text, kMakeGuessButton.upper_label, kMakeGuessButton.box},
    {kMakeGuessButton.lower_text, kMakeGuessButton.lower_label, kMakeGuessButton.box},
};

TEST(FontPicture, MenuLabelsStayInsideTheirButtons) {
    SurfacePtr picture = LoadPicture();
    ASSERT_NE(picture, nullptr) << kPicturePath << ": " << IMG_GetError();
    const BitmapFont font = ScanPicture(picture.get());
    for (const LabelCase& label : kLabels) {
        SCOPED_TRACE(label.text);
        const ChangedBox ink = DrawAndFindChanges(font, kScreenSize, kScreenSize, label.pen.x,
                                                  label.pen.y, label.text);
        ASSERT_TRUE(ink.changed);
        EXPECT_GE(ink.left, label.button.x);
        EXPECT_LT(ink.right, label.button.x + label.button.w);
        EXPECT_GE(ink.top, label.button.y);
        EXPECT_LT(ink.bottom, label.button.y + label.button.h);
    }
}

constexpr int kMessageX = kMessageAnchor.x;
constexpr int kMessageY = kMessageAnchor.y;
constexpr const char* kMessages[] = {"You WIN!!!", "You Lose!"};

TEST(FontPicture, EndOfGameMessagesEndInsideTheWindow) {
    SurfacePtr picture = LoadPicture();
    ASSERT_NE(picture, nullptr) << kPicturePath << ": " << IMG_GetError();
    const BitmapFont font = ScanPicture(picture.get());
    const Sint32* edges = font.marker_edges;
    for (const char* message : kMessages) {
        SCOPED_TRACE(message);
        // The last cell reaches half a run past the pen's end.
        const int last = message[std::strlen(message) - 1];
        const int right_run = 2 * (last - kFirstGlyph) + 2;
        const int half_run = (edges[right_run + 1] - edges[right_run]) / 2;
        EXPECT_LT(kMessageX + FontTextWidth(font, message) + half_run, kScreenSize);
        const ChangedBox ink =
            DrawAndFindChanges(font, kWideSurfaceWidth, kScreenSize, kMessageX, kMessageY, message);
        ASSERT_TRUE(ink.changed);
        EXPECT_LT(ink.right, kScreenSize);
    }
}

// "X" marks a row without matches in the exact and the colour column.
constexpr MarkerColumn kMarkerColumns[] = {kExactColumn, kColourColumn};

TEST(FontPicture, NoMatchMarkStaysInsideItsRow) {
    SurfacePtr picture = LoadPicture();
    ASSERT_NE(picture, nullptr) << kPicturePath << ": " << IMG_GetError();
    const BitmapFont font = ScanPicture(picture.get());
    for (Sint32 row = 1; row <= kFirstRow; ++row) {
        const Sint32 row_top = RowTop(row);
        for (const MarkerColumn& column : kMarkerColumns) {
            const Point mark = column.no_match;
            SCOPED_TRACE("row top " + std::to_string(row_top) + ", x " + std::to_string(mark.x));
            const ChangedBox ink =
                DrawAndFindChanges(font, kScreenSize, kScreenSize, mark.x, row_top + mark.y, "X");
            ASSERT_TRUE(ink.changed);
            EXPECT_GE(ink.top, row_top);
            EXPECT_LT(ink.bottom, row_top + kRowHeight);
        }
    }
}

}  // namespace
