// The game on a HiDPI desktop: the scale it takes from the X server's
// Xft.dpi resource or from the Wayland output's scale, or from --scale;
// a window of that many times 480 device pixels a side, each game pixel
// an exact square of its colour, never smoothed; and the pointer mapped
// back, so that a game is won by clicks at the window's own pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "play.h"

namespace e2e {
namespace {

enum class Desktop {
    kX11,      // an X server with x_resources merged into its database
    kWayland,  // a compositor whose output has output_scale
};

struct ScaleCase {
    const char* name;
    Desktop desktop;
    const char* x_resources;
    int output_scale;
    std::vector<std::string> arguments;
    int expected_scale;  // device pixels a side of each game pixel
};

void PrintTo(const ScaleCase& scale_case, std::ostream* out) { *out << scale_case.name; }

// Why scale_case means nothing on this run's server, or empty.
std::string ReasonToSkipOnThisServer(const ScaleCase& scale_case) {
    if (scale_case.desktop == Desktop::kX11 && UsesWayland()) {
        return "Xft.dpi lives in an X server's resource database, which a Wayland client "
               "never reads";
    }
    if (scale_case.desktop == Desktop::kX11 && UsesWeb()) {
        return "a page has no X server: its scale is the browser's pixel ratio, which the "
               "page's own tests cover";
    }
    if (scale_case.desktop == Desktop::kWayland && !UsesWayland()) {
        return "an output's scale is a Wayland compositor's, and this run is not on one";
    }
    return "";
}

class DesktopScaleTest : public testing::TestWithParam<ScaleCase> {
protected:
    void SetUp() override {
        if (const std::string reason = ReasonToSkip(); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        if (const std::string reason = ReasonToSkipOnThisServer(GetParam()); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        harness_.scale = GetParam().expected_scale;
        harness_.output_scale = GetParam().output_scale;
        harness_.x_resources = GetParam().x_resources;
        harness_.arguments = GetParam().arguments;
        ASSERT_TRUE(SetUpHarness(harness_, true));
        ASSERT_TRUE(StartGameWindow(harness_));
    }
    void TearDown() override { TearDownHarness(harness_); }

    Harness harness_;
};

// Under X the window's own size, in device pixels; sway gives a Wayland
// window's in logical pixels, 480 at any output scale.
TEST_P(DesktopScaleTest, WindowIsTheScaleTimes480PixelsASide) {
    const int side =
        GetParam().desktop == Desktop::kX11 ? kWindowSize * GetParam().expected_scale : kWindowSize;
    const Size size = WindowSize(*harness_.screen);
    EXPECT_EQ(size.width, side);
    EXPECT_EQ(size.height, side);
}

TEST_P(DesktopScaleTest, FadeEndsOnTheBoardWithEachPixelAnExactSquare) {
    EXPECT_TRUE(AwaitBoard(harness_));
}

// The codebreaker's game, played by clicks at the middle of each game
// pixel's square under X (logical pixels on Wayland); the won board shows
// crisp squares too, markers, code and message alike.
TEST_P(DesktopScaleTest, ClicksAtTheScaleWinAGame) {
    ASSERT_TRUE(AwaitBoard(harness_));
    ASSERT_TRUE(PointAtTitle(harness_));
    std::vector<Turn> turns;
    ASSERT_TRUE(BreakCode(harness_, Controls::kMouse, turns));
    const std::optional<Frame> revealed = WaitForWindow(
        harness_, [](const Frame& frame) { return ReadRevealedCode(frame).has_value(); });
    ASSERT_TRUE(revealed) << "the code is not shown";
    EXPECT_EQ(*ReadRevealedCode(*revealed), turns.back().guess);
    const Frame won =
        BoardWithText(harness_.reference, harness_.screen->masks, kMessageAnchor, "You WIN!!!");
    EXPECT_TRUE(SameIn(*revealed, won, kMessageArea, harness_.blend_tolerance));
    const ScaledFrame shown = CaptureScaledWindow(harness_);
    EXPECT_EQ(CompareSquares(shown, GamePixels(shown)).count, 0)
        << DescribeSquareDifference(shown, GamePixels(shown));
}

// 96 dots an inch is scale 1; the scale is the whole number of times as
// many, at least 1 and at most 4; --scale overrides the desktop's.
INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopScaleTest,
    testing::Values(
        ScaleCase{"Dpi192", Desktop::kX11, "Xft.dpi: 192", 1, {}, 2},
        ScaleCase{"Dpi144RoundsDown", Desktop::kX11, "Xft.dpi: 144", 1, {}, 1},
        ScaleCase{"Scale3AtDpi96", Desktop::kX11, "Xft.dpi: 96", 1, {"--scale", "3"}, 3},
        ScaleCase{"Scale1AtDpi192", Desktop::kX11, "Xft.dpi: 192", 1, {"--scale", "1"}, 1},
        ScaleCase{"WaylandOutputScale2", Desktop::kWayland, "", 2, {}, 2}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
