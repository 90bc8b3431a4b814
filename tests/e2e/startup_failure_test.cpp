// The game started where it cannot run: without its pictures, or without
// a display. Each failure prints its one message, on its own stream and
// with or without a line end as the game defines, and main returns -1
// (exit status 255).
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "SDL_image.h"
#include "child_process.h"
#include "harness.h"

namespace e2e {
namespace {

constexpr int kStatusOfMinusOne = 255;

// SDL_image's reason for not loading name from the folder directory.
std::string LoadFailureText(const std::string& directory, const char* name) {
    const std::string here = std::filesystem::current_path().string();
    std::filesystem::current_path(directory);
    SDL_Surface* picture = IMG_Load(name);
    const std::string reason = picture == nullptr ? IMG_GetError() : "(it loaded)";
    SDL_FreeSurface(picture);
    std::filesystem::current_path(here);
    return reason;
}

// Where the game has no display to reach: no X display, and a Wayland
// socket name that no compositor listens on in runtime_folder (a private
// folder, as a session has), with SDL held to one video driver. Without a
// display SDL 1.2 would fall back to a text-terminal driver (libcaca), so
// the game is held to the driver a desktop gives it.
constexpr const char* kNoCompositor = "zorvik-no-compositor";

std::vector<std::string> NoDisplaySettings(const char* driver, const std::string& runtime_folder) {
    return {std::string("SDL_VIDEODRIVER=") + driver,
            std::string("WAYLAND_DISPLAY=") + kNoCompositor, "XDG_RUNTIME_DIR=" + runtime_folder};
}

// SDL's reason for not starting its video there, asked in a child of
// this process: sdl12-compat over SDL 2.26 leaves SDL 2 half started after
// a failed start, so that a second try in one process "succeeds".
std::string NoDisplayText(const char* driver) {
    const ChildResult child = RunInChild([driver] {
        unsetenv("DISPLAY");
        setenv("WAYLAND_DISPLAY", kNoCompositor, 1);
        setenv("SDL_VIDEODRIVER", driver, 1);
        std::fputs(SDL_Init(SDL_INIT_VIDEO) == 0 ? "(it started)" : SDL_GetError(), stdout);
        SDL_Quit();
    });
    return child.output;
}

struct StartupFailure {
    const char* name;
    std::vector<std::string> pictures;  // copied into the game's folder
    // The video driver SDL is held to with no display to reach, or null
    // for a game started on the test's display.
    const char* displayless_driver;
    // The expected output, given the game's (empty) folder.
    std::string (*expected_stdout)(const std::string& directory);
    std::string (*expected_stderr)(const std::string& directory);
};

void PrintTo(const StartupFailure& failure, std::ostream* out) { *out << failure.name; }

std::string Nothing(const std::string&) { return ""; }

std::string FontMessage(const std::string& directory) {
    return "font didnt load: " + LoadFailureText(directory, kFontPicture);
}

std::string BoardMessage(const std::string& directory) {
    return "Board didnt load: " + LoadFailureText(directory, kBoardPicture) + "\n";
}

constexpr const char* kX11 = "x11";
// Classic SDL has no such driver and says so; sdl12-compat says why the
// compositor cannot be reached.
constexpr const char* kWayland = "wayland";

std::string NoX11Message(const std::string&) {
    return "Could not initialize SDL: " + NoDisplayText(kX11) + "\n";
}

std::string NoCompositorMessage(const std::string&) {
    return "Could not initialize SDL: " + NoDisplayText(kWayland) + "\n";
}

class StartupFailureTest : public testing::TestWithParam<StartupFailure> {
protected:
    void SetUp() override {
        if (UsesWeb()) {
            GTEST_SKIP() << "a page's pictures come whole with its data file, and it has no "
                            "display to miss: WebPageTest names a file of the page that fails to "
                            "load instead";
        }
        if (const std::string reason = ReasonToSkip(); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        ASSERT_TRUE(SetUpHarness(harness_, GetParam().displayless_driver == nullptr));
    }
    void TearDown() override { TearDownHarness(harness_); }

    Harness harness_;
};

TEST_P(StartupFailureTest, PrintsItsMessageAndReturnsMinusOne) {
    const StartupFailure& failure = GetParam();
    ASSERT_TRUE(CopyPictures(harness_, failure.pictures));
    const std::vector<std::string> environment =
        failure.displayless_driver == nullptr
            ? GameEnvironment(harness_)
            : EnvironmentWith({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"},
                              NoDisplaySettings(failure.displayless_driver, harness_.scratch));
    ASSERT_TRUE(LaunchGame(harness_, environment));
    const std::optional<Ending> ended = WaitForGameEnd(harness_);
    ASSERT_TRUE(ended) << "the game is still running";
    EXPECT_TRUE(ended->exited) << "ended by signal " << ended->code;
    EXPECT_EQ(ended->code, kStatusOfMinusOne);
    EXPECT_EQ(GameStdout(harness_), failure.expected_stdout(harness_.run_directory));
    EXPECT_EQ(GameStderr(harness_), failure.expected_stderr(harness_.run_directory));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StartupFailureTest,
    testing::Values(
        StartupFailure{"NoPictures", {}, nullptr, FontMessage, Nothing},
        StartupFailure{"FontButNoBoard", {kFontPicture}, nullptr, BoardMessage, Nothing},
        StartupFailure{"NoDisplay", {kBoardPicture, kFontPicture}, kX11, Nothing, NoX11Message},
        StartupFailure{
            "NoCompositor", {kBoardPicture, kFontPicture}, kWayland, Nothing, NoCompositorMessage}),
    [](const testing::TestParamInfo<StartupFailure>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace e2e
