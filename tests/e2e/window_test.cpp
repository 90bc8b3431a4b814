// The game's window under a real display server: the server and library
// it runs on, its title and size, the fade of the board picture, the menu
// buttons, and the two ways to quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"
#include "play.h"

namespace e2e {
namespace {

class GameWindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string reason = ReasonToSkip(); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        ASSERT_TRUE(SetUpHarness(harness_, true));
        ASSERT_TRUE(StartGameWindow(harness_));
    }
    void TearDown() override { TearDownHarness(harness_); }

    Harness harness_;
};

TEST_F(GameWindowTest, RunsOnTheExpectedSdl) {
    const ExpectedSdl expected = ReadExpectedSdl();
    // For the test script's log, which shows what each release ran on.
    std::printf("the game loaded %s\n", LibraryName(LoadedSdl(harness_)));
    EXPECT_TRUE(Accepts(expected, LoadedSdl(harness_)))
        << "the game loaded " << LibraryName(LoadedSdl(harness_)) << ", the run expects "
        << ExpectationName(expected);
}

// The names in the game's own environment, read off /proc.
std::vector<std::string> EnvironmentNames(pid_t pid) {
    const std::string environ = ReadFile("/proc/" + std::to_string(pid) + "/environ");
    std::vector<std::string> names;
    for (size_t start = 0; start < environ.size();) {
        const size_t end = std::min(environ.find('\0', start), environ.size());
        const std::string entry = environ.substr(start, end - start);
        names.push_back(entry.substr(0, entry.find('=')));
        start = end + 1;
    }
    return names;
}

bool Has(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A run on Wayland must not pass as an X client of some X server: the
// game has no DISPLAY to reach one, and sway shows its window as a
// native client's (xdg_shell, not xwayland).
TEST_F(GameWindowTest, RunsOnTheServerTheRunChose) {
    if (UsesWeb()) {
        // No process of its own: the page the harness's server serves,
        // which the browser runs.
        const std::optional<nlohmann::json> origin =
            Evaluate(PageBrowser(harness_), "location.origin + '/'");
        ASSERT_TRUE(origin && origin->is_string());
        EXPECT_EQ(origin->get<std::string>(), harness_.web_server->url);
        EXPECT_FALSE(harness_.game);
        return;
    }
    const std::vector<std::string> names = EnvironmentNames(*harness_.game);
    if (!UsesWayland()) {
        EXPECT_TRUE(Has(names, "DISPLAY"));
        return;
    }
    EXPECT_TRUE(Has(names, "WAYLAND_DISPLAY"));
    EXPECT_FALSE(Has(names, "DISPLAY"));
    const std::optional<CompositorWindow> window =
        WindowById(*harness_.compositor, static_cast<long>(harness_.window));
    ASSERT_TRUE(window) << "sway shows no window " << harness_.window;
    EXPECT_EQ(window->shell, "xdg_shell");
}

// SDL 2 keeps no icon title, so on sdl12-compat the window has none: the
// library's limit, not the game's.
TEST_F(GameWindowTest, IsTitledZorvikMindAndIs480By480) {
    EXPECT_EQ(WindowTitle(*harness_.screen), kCaption);
    const bool keeps_icon_title = LoadedSdl(harness_) == SdlLibrary::kClassic;
    EXPECT_EQ(IconTitle(*harness_.screen), keeps_icon_title ? kCaption : "");
    const Size size = WindowSize(*harness_.screen);
    EXPECT_EQ(size.width, kWindowSize);
    EXPECT_EQ(size.height, kWindowSize);
}

// With the pointer away from the window nothing but the fade paints, so
// every pixel must end exactly as the board picture has it.
TEST_F(GameWindowTest, FadeEndsOnExactlyTheBoardPicture) { EXPECT_TRUE(AwaitBoard(harness_)); }

TEST_F(GameWindowTest, MenuAppearsWithThePointerAndLightsUnderIt) {
    ASSERT_TRUE(AwaitBoard(harness_));
    ASSERT_TRUE(PointAtTitle(harness_));
    const auto drawn = WaitForWindow(harness_, [](const Frame& frame) {
        return frame.At(kNewGameBoxPixel.x, kNewGameBoxPixel.y) == kButtonGrey &&
               frame.At(kMakeGuessBoxPixel.x, kMakeGuessBoxPixel.y) == kButtonGrey;
    });
    EXPECT_TRUE(drawn) << "both boxes should show the plain grey once the pointer moves";

    struct Hover {
        Point at;
        Point lit_pixel;
        Point dark_pixel;
    };
    for (const Hover& hover : {Hover{kNewGameButton, kNewGameBoxPixel, kMakeGuessBoxPixel},
                               Hover{kMakeGuessButton, kMakeGuessBoxPixel, kNewGameBoxPixel}}) {
        ASSERT_TRUE(MovePointer(harness_.input, harness_.window, hover.at));
        const auto lit = WaitForWindow(harness_, [&hover](const Frame& frame) {
            return frame.At(hover.lit_pixel.x, hover.lit_pixel.y) == kButtonLitGrey &&
                   frame.At(hover.dark_pixel.x, hover.dark_pixel.y) == kButtonGrey;
        });
        EXPECT_TRUE(lit) << "the box under the pointer at (" << hover.at.x << ", " << hover.at.y
                         << ") should light up, and only that one";
    }
}

// Ways to end the program from a running game, and what it says then.
struct Quitting {
    const char* name;
    bool by_close_request;  // true: the window's close request; false: Escape
    const char* expected_stdout;
};

void PrintTo(const Quitting& quitting, std::ostream* out) { *out << quitting.name; }

class GameEndingTest : public GameWindowTest, public testing::WithParamInterface<Quitting> {};

TEST_P(GameEndingTest, EndsWithStatusZeroAndItsMessage) {
    if (UsesWeb() && GetParam().by_close_request) {
        GTEST_SKIP() << "nothing asks a page's game to close: closing the tab ends it unasked";
    }
    ASSERT_TRUE(AwaitBoard(harness_));
    if (GetParam().by_close_request) {
        ASSERT_TRUE(SendCloseRequest(*harness_.screen));
    } else {
        ASSERT_TRUE(PointAtTitle(harness_));
        ASSERT_TRUE(KeyDown(harness_.input, "Escape"));
    }
    const std::optional<Ending> ended = WaitForGameEnd(harness_);
    if (!GetParam().by_close_request) {
        KeyUp(harness_.input, "Escape");
    }
    ASSERT_TRUE(ended) << "the game is still running";
    EXPECT_TRUE(ended->exited) << "ended by signal " << ended->code;
    EXPECT_EQ(ended->code, 0);
    EXPECT_EQ(GameStdout(harness_), GetParam().expected_stdout);
    EXPECT_EQ(GameStderr(harness_), "");
}

INSTANTIATE_TEST_SUITE_P(
    Endings, GameEndingTest,
    testing::Values(Quitting{"CloseRequest", true, "Quit requested, quitting.\n"},
                    Quitting{"Escape", false, ""}),
    [](const testing::TestParamInfo<Quitting>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
