// SIGTERM, which SDL turns into its quit event, sent to many games at
// random moments: starting up or fading in, asleep, and in the middle of
// a burst of pointer motions. A signal caught just before the game went
// to sleep and then left unseen would leave an idle game asleep for good,
// so every game must answer with the quit line and status 0.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "thread_state.h"
#include "waits.h"

namespace e2e {
namespace {

constexpr int kGames = 200;
constexpr const char* kQuitLine = "Quit requested, quitting.\n";
// How long one sleep of a game with the signal pending may last before it
// counts as lost: far more than a woken thread waits for a core, even on
// a busy machine; a lost wake-up sleeps for good.
constexpr auto kLostSleep = std::chrono::milliseconds(2000);
// A game's start, its falling asleep or, when signalled while starting,
// its reaching the sleep that sees the signal take kShowRoom at the most:
// the fade alone takes seconds on a loaded machine. kLostSleep above is
// the promise; this is only room.
constexpr auto kAnswerPollInterval = std::chrono::milliseconds(5);
constexpr int kBurstMotions = 300;

enum class Moment { kStarting, kAsleep, kMidBurst };

const char* MomentName(Moment moment) {
    switch (moment) {
        case Moment::kStarting:
            return "starting";
        case Moment::kAsleep:
            return "asleep";
        case Moment::kMidBurst:
            return "mid-burst";
    }
    return "?";
}

std::chrono::microseconds RandomDelay(std::mt19937& random, int most_us) {
    return std::chrono::microseconds(std::uniform_int_distribution<int>(0, most_us)(random));
}

// Pointer motions back and forth over the window (wherever the window
// lies, most of them), in xdotool's words.
std::vector<std::string> MotionBurst() {
    std::vector<std::string> args;
    for (int motion = 0; motion < kBurstMotions; ++motion) {
        args.insert(args.end(), {"mousemove", std::to_string(100 + motion % 300),
                                 std::to_string(100 + (motion * 7) % 300)});
    }
    return args;
}

// Sends the burst while the test goes on: by xdotool, whose process the
// test waits for afterwards, or on Wayland by the virtual input, which
// needs no waiting for.
testing::AssertionResult StartMotionBurst(Harness& harness, std::optional<pid_t>& xdotool) {
    if (harness.virtual_input) {
        return StartXdotool(*harness.virtual_input, MotionBurst())
                   ? testing::AssertionSuccess()
                   : testing::AssertionFailure() << "the virtual input is gone";
    }
    std::vector<std::string> argv{ZORVIK_XDOTOOL};
    const std::vector<std::string> args = MotionBurst();
    argv.insert(argv.end(), args.begin(), args.end());
    xdotool = Spawn({argv, EnvironmentWith({}, {"DISPLAY=" + harness.server->display}), "",
                     harness.scratch + "/burst.out", harness.scratch + "/burst.err"});
    return xdotool ? testing::AssertionSuccess()
                   : testing::AssertionFailure() << "cannot start xdotool";
}

// Waits for the game's answer to a SIGTERM already sent. The time until
// the answer proves little: a game signalled while starting answers only
// after its fade, which on a busy machine takes seconds. What must never
// happen is a sleep that the pending signal does not end, so one sleep in
// ppoll (no voluntary switch meanwhile) lasting kLostSleep fails at once.
testing::AssertionResult AwaitAnswer(pid_t pid, std::optional<Ending>& ending) {
    const auto deadline = std::chrono::steady_clock::now() + kShowRoom;
    SleepWatch watch;
    for (;;) {
        ending = WaitForEnd(pid, kAnswerPollInterval);
        if (ending) {
            return testing::AssertionSuccess();
        }
        if (CurrentSleep(pid, watch) >= kLostSleep) {
            return testing::AssertionFailure()
                   << "asleep for 2 s with SIGTERM pending: the wake-up was lost";
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return testing::AssertionFailure() << "no answer to SIGTERM within " << kShowRoom.count() << " ms";
        }
    }
}

// The answer a SIGTERM must get: status 0 after the quit line.
testing::AssertionResult IsQuitAnswer(const Ending& ending, const std::string& output) {
    if (!ending.exited) {
        return testing::AssertionFailure() << "ended by signal " << ending.code;
    }
    if (ending.code != 0) {
        return testing::AssertionFailure() << "exit status " << ending.code;
    }
    if (!output.ends_with(kQuitLine)) {
        return testing::AssertionFailure() << "stdout: \"" << output << "\"";
    }
    return testing::AssertionSuccess();
}

void EndBurst(pid_t burst) {
    if (!WaitForEnd(burst, kEndRoom)) {
        KillAndReap(burst);
    }
}

class QuitSignalTest : public testing::Test {
protected:
    void SetUp() override {
        if (UsesWeb()) {
            GTEST_SKIP() << "a page gets no signals";
        }
        if (const std::string reason = ReasonToSkip(); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        ASSERT_TRUE(SetUpHarness(harness_, true));
        ASSERT_TRUE(CopyPictures(harness_, {kBoardPicture, kFontPicture}));
    }
    void TearDown() override { TearDownHarness(harness_); }

    Harness harness_;
};

TEST_F(QuitSignalTest, EveryGameAnswersSigtermWithTheQuitLineAndStatusZero) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int game = 0; game < kGames; ++game) {
        const Moment moment = static_cast<Moment>(game % 3);
        SCOPED_TRACE(std::string("game ") + std::to_string(game) + ", " + MomentName(moment));
        ASSERT_TRUE(LaunchGame(harness_, GameEnvironment(harness_)));
        const pid_t pid = *harness_.game;
        // Before the game blocks the signal, SIGTERM ends it the default
        // way; that is the C runtime's doing, not the game's.
        ASSERT_TRUE(AwaitQuitSignalsBlocked(pid, kShowRoom));
        std::optional<pid_t> burst;
        switch (moment) {
            case Moment::kStarting:
                // The window, the font and the fade take tens of milliseconds.
                std::this_thread::sleep_for(RandomDelay(random, 150000));
                break;
            case Moment::kAsleep:
                ASSERT_TRUE(AwaitSleepInPpoll(pid, kShowRoom));
                std::this_thread::sleep_for(RandomDelay(random, 200000));
                break;
            case Moment::kMidBurst:
                ASSERT_TRUE(AwaitSleepInPpoll(pid, kShowRoom));
                ASSERT_TRUE(StartMotionBurst(harness_, burst));
                std::this_thread::sleep_for(RandomDelay(random, 60000));
                break;
        }
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        std::optional<Ending> ending;
        const testing::AssertionResult answered = AwaitAnswer(pid, ending);
        if (burst) {
            EndBurst(*burst);
        }
        ASSERT_TRUE(answered);
        harness_.game.reset();
        ASSERT_TRUE(IsQuitAnswer(*ending, GameStdout(harness_)));
    }
}

// A game held up while a burst arrives (stopped here, as a busy machine
// may leave it unscheduled) finds more motion waiting than SDL's event
// queue holds when it runs again with SIGTERM pending. sdl12-compat drops
// what no longer fits, and SDL's quit event came last.
TEST_F(QuitSignalTest, SigtermBehindMoreMotionThanTheQueueHoldsIsAnswered) {
    ASSERT_TRUE(LaunchGame(harness_, GameEnvironment(harness_)));
    const pid_t pid = *harness_.game;
    ASSERT_TRUE(AwaitSleepInPpoll(pid, kShowRoom));
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    const bool sent = Xdotool(harness_.input, MotionBurst());
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    ASSERT_TRUE(sent) << "the burst was not sent";
    std::optional<Ending> ending;
    ASSERT_TRUE(AwaitAnswer(pid, ending));
    harness_.game.reset();
    EXPECT_TRUE(IsQuitAnswer(*ending, GameStdout(harness_)));
}

}  // namespace
}  // namespace e2e
