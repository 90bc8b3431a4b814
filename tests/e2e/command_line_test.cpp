// The real binary given options, with no X display and no pictures: it
// must answer and end without starting SDL, which would fail here with
// "Could not initialize SDL" and status 255.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "waits.h"
#include "web_page.h"

namespace e2e {
namespace {

struct Invocation {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    bool prints_out;                // something on standard output, else nothing
    const char* error_starts_with;  // standard error's start; empty: nothing
};

void PrintTo(const Invocation& invocation, std::ostream* out) { *out << invocation.name; }

class CommandLineTest : public testing::TestWithParam<Invocation> {
protected:
    void SetUp() override {
        if (UsesWeb()) {
            GTEST_SKIP() << "a page has no command line: its address's ?letters is played by "
                            "LettersTest";
        }
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zorvik-options-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(scratch_); }

    std::string scratch_;
};

TEST_P(CommandLineTest, AnswersWithoutStartingSdl) {
    const Invocation& invocation = GetParam();
    SpawnRequest request;
    request.argv = {ZORVIK_BINARY};
    request.argv.insert(request.argv.end(), invocation.arguments.begin(),
                        invocation.arguments.end());
    // Held to X11 with no display, as a started game would fail at once.
    request.environment = EnvironmentWith({"DISPLAY"}, {"SDL_VIDEODRIVER=x11"});
    request.working_directory = scratch_;
    request.stdout_path = scratch_ + "/stdout";
    request.stderr_path = scratch_ + "/stderr";
    const std::optional<pid_t> game = Spawn(request);
    ASSERT_TRUE(game);
    const std::optional<Ending> ended = WaitForEnd(*game, kEndRoom);
    if (!ended) {
        KillAndReap(*game);
        FAIL() << "still running";
    }
    EXPECT_TRUE(ended->exited) << "ended by signal " << ended->code;
    EXPECT_EQ(ended->code, invocation.status);
    const std::string out = ReadFile(request.stdout_path);
    const std::string error = ReadFile(request.stderr_path);
    EXPECT_EQ(!out.empty(), invocation.prints_out) << out;
    const std::string expected_error = invocation.error_starts_with;
    EXPECT_EQ(error.substr(0, expected_error.size()), expected_error) << error;
    EXPECT_EQ(error.empty(), expected_error.empty()) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    testing::Values(
        Invocation{"Help", {"--help"}, 0, true, ""},
        Invocation{"Version", {"--version"}, 0, true, ""},
        Invocation{
            "Unknown", {"--fullscreen"}, 2, false, "zorvik: unexpected argument '--fullscreen'"},
        Invocation{"Extra", {"--version", "now"}, 2, false, "zorvik: unexpected argument 'now'"},
        Invocation{"LettersWithHelp",
                   {"--letters", "--help"},
                   2,
                   false,
                   "zorvik: unexpected argument '--help'"},
        // Accepted: the game starts SDL, which fails here.
        Invocation{"Letters", {"--letters"}, 255, false, "Could not initialize SDL: "},
        Invocation{"Speak", {"--speak", "--letters"}, 255, false, "Could not initialize SDL: "},
        // The reference: no argument starts SDL, which fails here.
        Invocation{"NoArgument", {}, 255, false, "Could not initialize SDL: "}),
    [](const testing::TestParamInfo<Invocation>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
