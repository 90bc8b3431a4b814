// The game on a paletted and on a true-colour screen: SDL hands out an
// 8-bit screen on an 8-bit display and on the dummy driver of classic SDL,
// a 32-bit one on today's displays. On both, every colour the game paints
// itself must come out exactly, and the board must show, not black.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "SDL_image.h"
#include "game.h"
#include "game_screen.h"
#include "screen_setup.h"
#include "start.h"

namespace {

const char* const kBoardPath = ZORVIK_DATA_DIR "/board.png";

constexpr int kDepths[] = {8, 32};

// The most a channel of the board may be off on a paletted screen. SDL
// maps a true-colour picture onto a palette through a table of 3-3-2 bits
// (4 levels of blue, 85 apart) and then the nearest entry. A board drawn
// black, or in a palette without its colours, is off by far more.
constexpr int kPalettedChannelTolerance = 64;

int ChannelDistance(const Shown& a, const Shown& b) {
    return std::max(
        {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

class ScreenDepthTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenGameScreen(GetParam(), screen_));
        ASSERT_EQ(screen_->format->palette != nullptr, GetParam() == 8);
    }
    void TearDown() override { SDL_Quit(); }

    // Fills a small square with the pixel and reads its colour back.
    Shown Painted(Uint32 pixel) {
        SDL_Rect square{0, 0, 4, 4};
        SDL_FillRect(screen_, &square, pixel);
        return ShownAt(screen_, 1, 1);
    }

    SDL_Surface* screen_ = nullptr;
};

TEST_P(ScreenDepthTest, StartsBlackAndPaintsPegColoursAndMenuGreysExactly) {
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            ASSERT_TRUE(Same(ShownAt(screen_, x, y), kPegRgb[kBlack - 1])) << x << ", " << y;
        }
    }
    const ColourTable colours = MapColours(screen_->format);
    for (int index = 0; index < kColourCount; ++index) {
        EXPECT_TRUE(Same(Painted(colours[index]), kPegRgb[index])) << "peg colour " << index + 1;
    }
    for (const Rgb& grey : {kMenuGrey, kMenuLitGrey}) {
        const Uint32 pixel = SDL_MapRGB(screen_->format, grey.red, grey.green, grey.blue);
        EXPECT_TRUE(Same(Painted(pixel), grey)) << "menu grey " << int{grey.red};
    }
}

// Every pixel after the fade against the picture itself: exact on a
// true-colour screen, the nearest palette entry on a paletted one.
TEST_P(ScreenDepthTest, BoardShowsAfterTheFade) {
    SDL_Surface* board = IMG_Load(kBoardPath);
    ASSERT_NE(board, nullptr) << SDL_GetError();
    GameState state{};
    ASSERT_EQ(StartGame(screen_, kBoardPath, state), 1);
    const int tolerance = screen_->format->palette != nullptr ? kPalettedChannelTolerance : 0;
    int worst = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            worst =
                std::max(worst, ChannelDistance(ShownAt(screen_, x, y), ShownAt(board, x, y)));
        }
    }
    SDL_FreeSurface(board);
    EXPECT_LE(worst, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenDepthTest, testing::ValuesIn(kDepths),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Bits";
                         });

// A true-colour surface has no palette to set and keeps its format.
TEST(GamePalette, LeavesTrueColourAlone) {
    SDL_Surface* true_colour = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 32, 0, 0, 0, 0);
    ASSERT_NE(true_colour, nullptr);
    const Uint32 red_mask = true_colour->format->Rmask;
    PrepareScreen(true_colour);
    EXPECT_EQ(true_colour->format->palette, nullptr);
    EXPECT_EQ(true_colour->format->Rmask, red_mask);
    SDL_FreeSurface(true_colour);
}

}  // namespace
