// The display server going away under a running game, asleep or fading
// in. Xlib cannot go on without its connection, and a library that then
// tidies up on the dead connection at exit can spin there for good; the
// game must instead end at once, with a failure status and one line on
// standard error saying why. On Wayland the library itself turns the lost
// connection into its quit event, which ends the game as a quit does.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "harness.h"
#include "thread_state.h"
#include "waits.h"

namespace e2e {
namespace {

constexpr const char* kLostLine = "Lost the connection to the X server, quitting.\n";
constexpr const char* kQuitLine = "Quit requested, quitting.\n";
// SDL 3 logs this itself as it turns the lost compositor into its quit
// event; SDL 2 says nothing.
constexpr const char* kSdl3LostLine =
    "ERROR: Wayland display connection closed by server (fatal)\n";

// What the game may have left on standard error once its server went
// away: the X line of its own, or on Wayland nothing but the library's.
bool IsLossStderr(const std::string& text, bool wayland) {
    return wayland ? text.empty() || text == kSdl3LostLine : text == kLostLine;
}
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
        if (UsesWeb()) {
            GTEST_SKIP() << "a page has no display connection to lose";
        }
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
        if (harness_.compositor) {
            StopVirtualInput(*harness_.virtual_input);
            harness_.virtual_input.reset();
            KillAndReap(harness_.compositor->pid);
            harness_.compositor.reset();
            return;
        }
        KillAndReap(harness_.server->pid);
        harness_.server.reset();
    }

    Harness harness_;
};

TEST_P(DisplayLossTest, EndsTheGameAtOnceSayingWhy) {
    if (GetParam().asleep) {
        ASSERT_TRUE(AwaitBoard(harness_));
        ASSERT_TRUE(AwaitSleepInPpoll(*harness_.game, kShowRoom))
            << "the game does not sleep on its connection";
    }
    const pid_t game = *harness_.game;
    KillServer();
    const std::optional<Ending> ending = WaitForEnd(game, kEndTimeout);
    ASSERT_TRUE(ending) << "the game runs on without its server; stderr: \"" << GameStderr(harness_)
                        << "\"";
    harness_.game.reset();
    const bool wayland = UsesWayland();
    EXPECT_TRUE(ending->exited) << "ended by signal " << ending->code;
    EXPECT_EQ(ending->code, wayland ? 0 : 1);
    EXPECT_TRUE(IsLossStderr(GameStderr(harness_), wayland)) << GameStderr(harness_);
    EXPECT_EQ(GameStdout(harness_), wayland ? kQuitLine : "");
}

INSTANTIATE_TEST_SUITE_P(Moments, DisplayLossTest,
                         testing::Values(Moment{"Asleep", true}, Moment{"FadingIn", false}),
                         [](const testing::TestParamInfo<Moment>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
