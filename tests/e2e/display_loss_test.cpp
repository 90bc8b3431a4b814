// The X server going away under a running game. Xlib cannot go on
// without its connection, and a library that then tidies up on the dead
// connection at exit can spin there for good; the game must instead end
// at once, with a failure status and one line on standard error saying
// why, whether it was asleep or fading in.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "harness.h"
#include "thread_state.h"

namespace e2e {
namespace {

constexpr const char* kLostLine = "Lost the connection to the X server, quitting.\n";
// The game asleep wakes as soon as the connection closes; a game stuck
// at exit never ends at all.
constexpr auto kEndTimeout = std::chrono::milliseconds(2000);

struct Moment {
    const char* name;
    bool asleep;  // true: idle in its sleep; false: while the board fades in
};

void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.name; }

class DisplayLossTest : public testing::TestWithParam<Moment> {
protected:
    void SetUp() override {
        if (const std::string reason = ReasonToSkip(); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        ASSERT_TRUE(SetUpHarness(harness_, true));
        ASSERT_TRUE(StartGameWindow(harness_));
    }
    void TearDown() override { TearDownHarness(harness_); }

    // The test's own connection goes first: Xlib would end this process
    // too on its next use of a dead one.
    void KillServer() {
        CloseScreen(*harness_.screen);
        harness_.screen.reset();
        KillAndReap(harness_.server->pid);
        harness_.server.reset();
    }

    Harness harness_;
};

TEST_P(DisplayLossTest, EndsTheGameWithStatusOneAndOneLine) {
    if (GetParam().asleep) {
        ASSERT_TRUE(AwaitBoard(harness_));
        ASSERT_TRUE(AwaitSleepInPpoll(*harness_.game, kShowTimeout))
            << "the game does not sleep on its X connection";
    }
    const pid_t game = *harness_.game;
    KillServer();
    const std::optional<Ending> ending = WaitForEnd(game, kEndTimeout);
    ASSERT_TRUE(ending) << "the game runs on without its X server; stderr: \""
                        << GameStderr(harness_) << "\"";
    harness_.game.reset();
    EXPECT_TRUE(ending->exited) << "ended by signal " << ending->code;
    EXPECT_EQ(ending->code, 1);
    EXPECT_EQ(GameStderr(harness_), kLostLine);
    EXPECT_EQ(GameStdout(harness_), "");
}

INSTANTIATE_TEST_SUITE_P(Moments, DisplayLossTest,
                         testing::Values(Moment{"Asleep", true}, Moment{"FadingIn", false}),
                         [](const testing::TestParamInfo<Moment>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
