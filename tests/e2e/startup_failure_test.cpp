// The game started where it cannot run: without its pictures, or without
// a display. Each failure prints its one message, on its own stream and
// with or without a line end as the game defines, and main returns -1
// (exit status 255).
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "SDL_image.h"
#include "harness.h"

namespace e2e {
namespace {

constexpr int kStatusOfMinusOne = 255;

// A variable of this process, put back as it was when this ends.
struct SavedVariable {
    std::string name;
    std::optional<std::string> value;
};

SavedVariable Save(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return {name, value ? std::optional<std::string>(value) : std::nullopt};
}

void Restore(const SavedVariable& saved) {
    if (saved.value) {
        setenv(saved.name.c_str(), saved.value->c_str(), 1);
    } else {
        unsetenv(saved.name.c_str());
    }
}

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

// SDL's reason for not starting its video with no X display to reach.
std::string NoDisplayText() {
    const SavedVariable display = Save("DISPLAY");
    const SavedVariable driver = Save("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
    const std::string reason = started ? "(it started)" : SDL_GetError();
    SDL_Quit();
    Restore(display);
    Restore(driver);
    return reason;
}

struct StartupFailure {
    const char* name;
    std::vector<std::string> pictures;  // copied into the game's folder
    bool with_display;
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

std::string NoDisplayMessage(const std::string&) {
    return "Could not initialize SDL: " + NoDisplayText() + "\n";
}

class StartupFailureTest : public testing::TestWithParam<StartupFailure> {
protected:
    void SetUp() override {
        if (const std::string reason = ReasonToSkip(); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        ASSERT_TRUE(SetUpHarness(harness_, GetParam().with_display));
    }
    void TearDown() override { TearDownHarness(harness_); }

    Harness harness_;
};

TEST_P(StartupFailureTest, PrintsItsMessageAndReturnsMinusOne) {
    const StartupFailure& failure = GetParam();
    ASSERT_TRUE(CopyPictures(harness_, failure.pictures));
    // Without a display SDL 1.2 would fall back to a text-terminal driver
    // (libcaca), so the game is held to X11 as on a desktop.
    const std::vector<std::string> environment =
        failure.with_display ? GameEnvironment(harness_)
                             : EnvironmentWith({"DISPLAY"}, {"SDL_VIDEODRIVER=x11"});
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
        StartupFailure{"NoPictures", {}, true, FontMessage, Nothing},
        StartupFailure{"FontButNoBoard", {kFontPicture}, true, BoardMessage, Nothing},
        StartupFailure{
            "NoDisplay", {kBoardPicture, kFontPicture}, false, Nothing, NoDisplayMessage}),
    [](const testing::TestParamInfo<StartupFailure>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace e2e
