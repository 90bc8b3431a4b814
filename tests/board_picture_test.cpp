// Checks the committed board picture against what the game paints over it:
// pegs, markers and the revealed code must stand apart from the picture
// under them, the palette must show the colours its cells select, and the
// deep blue text must stay readable where it is written.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "geometry.h"
#include "test_pictures.h"

namespace {

const std::string kPicturePath = std::string(ZORVIK_DATA_DIR) + "/board.png";

// The colours the game paints (kPegRgb); black and white also paint the
// score markers.
constexpr const std::array<Rgb, kColourCount>& kGameColours = kPegRgb;

// The ink of the game's font picture.
constexpr Rgb kInk{20, 50, 170};
// Least contrast ratio (WCAG formula) of the ink against any board pixel
// under the game's text.
constexpr double kMinInkContrast = 3.0;
// A board pixel under a peg, marker or revealed colour must differ from
// every game colour by at least this much in some channel, so that the
// painted rectangle stands out from it.
constexpr int kMinChannelDistance = 48;
// Largest per-channel difference of a palette cell's middle from its colour.
constexpr int kPaletteTolerance = 16;
// Half the side of the patch in the middle of a palette cell that is checked.
constexpr int kPalettePatchHalf = 2;

// Where the game's text ink may fall, relative to a pen position: the
// glyph cell starts up to two columns left of the pen, an "X" is at most
// 15 columns wide and a line of text is 18 rows high.
constexpr int kInkLeftOfPen = 2;
constexpr int kNoMatchInkWidth = 15;
constexpr int kTextRows = 18;
// Rightmost column the ink of "You WIN!!!" or "You Lose!" may reach.
constexpr int kMessageRight = 470;

// A named rectangle of the picture to check pixel by pixel.
struct NamedArea {
    std::string name;
    SDL_Rect rect;
};

std::string Describe(const Rgb& colour) {
    return "(" + std::to_string(colour.red) + ", " + std::to_string(colour.green) + ", " +
           std::to_string(colour.blue) + ")";
}

// Loads the picture and copies it into a 32-bit surface with an alpha
// channel. The copy keeps the source's alpha as it stands (or makes it
// opaque when the source has none), so opacity can be checked too.
SurfacePtr LoadBoardPixels() {
    SurfacePtr loaded(IMG_Load(kPicturePath.c_str()));
    if (!loaded) {
        return SurfacePtr();
    }
    SurfacePtr pixels(SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, 32, 0x00FF0000,
                                           0x0000FF00, 0x000000FF, 0xFF000000));
    SDL_SetAlpha(loaded.get(), 0, SDL_ALPHA_OPAQUE);
    SDL_BlitSurface(loaded.get(), nullptr, pixels.get(), nullptr);
    return pixels;
}

class BoardPictureTest : public ::testing::Test {
protected:
    // Loading and blitting software surfaces needs no SDL_Init and no video
    // driver.
    static void SetUpTestSuite() { board_ = LoadBoardPixels().release(); }

    static void TearDownTestSuite() {
        SDL_FreeSurface(board_);
        board_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(board_, nullptr) << "cannot load " << kPicturePath << ": " << SDL_GetError();
    }

    static Uint32 Pixel(int x, int y) {
        const auto* row = static_cast<const Uint8*>(board_->pixels) + y * board_->pitch;
        return reinterpret_cast<const Uint32*>(row)[x];
    }

    static Rgb ColourAt(int x, int y) {
        Uint8 red, green, blue;
        SDL_GetRGB(Pixel(x, y), board_->format, &red, &green, &blue);
        return {red, green, blue};
    }

    static Uint8 AlphaAt(int x, int y) {
        Uint8 red, green, blue, alpha;
        SDL_GetRGBA(Pixel(x, y), board_->format, &red, &green, &blue, &alpha);
        return alpha;
    }

    // Counts the pixels of an area that fail a check and adds one failure
    // naming the first of them; the check takes a pixel's colour.
    template <typename Check>
    static int CountFailing(const Area& area, Check passes) {
        int failing = 0;
        for (Sint32 y = area.top; y <= area.bottom; ++y) {
            for (Sint32 x = area.left; x <= area.right; ++x) {
                const Rgb pixel = ColourAt(x, y);
                if (!passes(pixel) && failing++ == 0) {
                    ADD_FAILURE() << "first failing pixel (" << x << ", " << y << ") is "
                                  << Describe(pixel);
                }
            }
        }
        return failing;
    }

    static SDL_Surface* board_;
};

SDL_Surface* BoardPictureTest::board_ = nullptr;

int ChannelDistance(const Rgb& a, const Rgb& b) {
    return std::max(
        {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// Relative luminance of an sRGB colour, as WCAG defines it.
double Luminance(const Rgb& colour) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

double Contrast(const Rgb& a, const Rgb& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every rectangle the game fills with a game colour: the slots of all ten
// rows, the eight marker squares beside each row and the reveal strip.
std::vector<NamedArea> PaintedAreas() {
    std::vector<NamedArea> areas;
    for (Sint32 row = 1; row <= kFirstRow; ++row) {
        const std::string in_row = " of row " + std::to_string(row);
        for (int i = 0; i < kPegsPerRow; ++i) {
            const std::string index = std::to_string(i + 1);
            areas.push_back({"slot " + index + in_row, SlotRect(i, RowTop(row))});
            areas.push_back(
                {"exact marker " + index + in_row, MarkerRect(kExactColumn, i, RowTop(row))});
            areas.push_back(
                {"colour marker " + index + in_row, MarkerRect(kColourColumn, i, RowTop(row))});
        }
    }
    for (int i = 0; i < kPegsPerRow; ++i) {
        areas.push_back({"reveal cell " + std::to_string(i), RevealRect(i)});
    }
    return areas;
}

SDL_Rect NoMatchInkArea(const MarkerColumn& column, Sint32 row_top) {
    return {static_cast<Sint16>(column.no_match.x - kInkLeftOfPen),
            static_cast<Sint16>(row_top + column.no_match.y),
            static_cast<Uint16>(kInkLeftOfPen + kNoMatchInkWidth), static_cast<Uint16>(kTextRows)};
}

// Every place the game writes deep blue text onto the picture itself (the
// menu labels are written on the game's own grey boxes).
std::vector<NamedArea> InkAreas() {
    std::vector<NamedArea> areas;
    for (Sint32 row = 1; row <= kFirstRow; ++row) {
        const std::string in_row = " of row " + std::to_string(row);
        areas.push_back({"exact \"X\"" + in_row, NoMatchInkArea(kExactColumn, RowTop(row))});
        areas.push_back({"colour \"X\"" + in_row, NoMatchInkArea(kColourColumn, RowTop(row))});
    }
    const Sint32 message_left = kMessageAnchor.x - kInkLeftOfPen;
    areas.push_back(
        {"message",
         {static_cast<Sint16>(message_left), static_cast<Sint16>(kMessageAnchor.y),
          static_cast<Uint16>(kMessageRight - message_left + 1), static_cast<Uint16>(kTextRows)}});
    return areas;
}

TEST_F(BoardPictureTest, CoversTheWindowAndIsOpaque) {
    ASSERT_EQ(board_->w, kScreenWidth);
    ASSERT_EQ(board_->h, kScreenHeight);
    int translucent = 0;
    for (int y = 0; y < board_->h; ++y) {
        for (int x = 0; x < board_->w; ++x) {
            translucent += AlphaAt(x, y) != SDL_ALPHA_OPAQUE;
        }
    }
    EXPECT_EQ(translucent, 0);
}

TEST_F(BoardPictureTest, PaintedAreasHoldNoGameColour) {
    const auto stands_apart = [](const Rgb& pixel) {
        return std::all_of(kGameColours.begin(), kGameColours.end(), [&](const Rgb& colour) {
            return ChannelDistance(pixel, colour) >= kMinChannelDistance;
        });
    };
    for (const NamedArea& area : PaintedAreas()) {
        SCOPED_TRACE(area.name);
        EXPECT_EQ(CountFailing(Covered(area.rect), stands_apart), 0);
    }
}

TEST_F(BoardPictureTest, PaletteCellsShowTheirColours) {
    for (int c = 0; c < kColourCount; ++c) {
        SCOPED_TRACE("palette cell of colour " + std::to_string(c + 1));
        const Area& cell = kPaletteCells[c];
        const Sint32 middle_x = (cell.left + cell.right) / 2;
        const Sint32 middle_y = (cell.top + cell.bottom) / 2;
        const Area middle{middle_x - kPalettePatchHalf, middle_y - kPalettePatchHalf,
                          middle_x + kPalettePatchHalf, middle_y + kPalettePatchHalf};
        const Rgb expected = kGameColours[c];
        EXPECT_EQ(CountFailing(middle,
                               [&](const Rgb& pixel) {
                                   return ChannelDistance(pixel, expected) <= kPaletteTolerance;
                               }),
                  0);
    }
}

TEST_F(BoardPictureTest, BlueTextIsReadableWhereTheGameWritesIt) {
    const auto readable = [](const Rgb& pixel) { return Contrast(pixel, kInk) >= kMinInkContrast; };
    for (const NamedArea& area : InkAreas()) {
        SCOPED_TRACE(area.name);
        EXPECT_EQ(CountFailing(Covered(area.rect), readable), 0);
    }
}

// The corners of each menu box are the grey the game fills it with, so the
// board looks the same before and after the first menu redraw.
TEST_F(BoardPictureTest, MenuBoxesStartInTheMenuGrey) {
    constexpr Rgb kMenuGrey{200, 200, 200};
    const std::array<const MenuButton*, 2> buttons{&kNewGameButton, &kMakeGuessButton};
    for (const MenuButton* button : buttons) {
        SCOPED_TRACE(std::string(button->upper_text) + " " + button->lower_text);
        const Area box = Covered(button->box);
        for (const Point corner : {Point{box.left, box.top}, Point{box.right, box.top},
                                   Point{box.left, box.bottom}, Point{box.right, box.bottom}}) {
            EXPECT_EQ(ChannelDistance(ColourAt(corner.x, corner.y), kMenuGrey), 0)
                << "corner (" << corner.x << ", " << corner.y << ")";
        }
    }
}

}  // namespace
