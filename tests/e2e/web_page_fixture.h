// The frame of the page's own tests: a harness with its web server and
// browser, skipped unless the run plays the web page, the game opened on
// it, and a wait for the game to have handled everything.
#ifndef ZORVIK_TESTS_E2E_WEB_PAGE_FIXTURE_H
#define ZORVIK_TESTS_E2E_WEB_PAGE_FIXTURE_H

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "harness.h"
#include "waits.h"

namespace e2e {

inline constexpr auto kPageTimeout = kShowRoom;
// The game sleeps for input once it has shown what it drew; this long
// asleep, it has nothing left to do.
inline constexpr auto kAsleep = std::chrono::milliseconds(500);

class WebPageFixture : public testing::Test {
protected:
    void SetUp() override {
        if (!UsesWeb()) {
            GTEST_SKIP() << "the page's own tests: run with ZORVIK_E2E_SERVER=web";
        }
        ASSERT_TRUE(SetUpHarness(harness_, true));
    }
    void TearDown() override { TearDownHarness(harness_); }

    Browser& Page() { return *harness_.browser; }

    // The page opened and its fade ended on the board.
    testing::AssertionResult OpenGame() {
        if (testing::AssertionResult started = StartGameWindow(harness_); !started) {
            return started;
        }
        return AwaitBoard(harness_);
    }

    // Until the game has slept for input a while: it has handled and
    // shown everything.
    bool AwaitAsleep() {
        const auto deadline = std::chrono::steady_clock::now() + kPageTimeout;
        while (WaitingFor(Page()) < kAsleep) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    Harness harness_;
};

}  // namespace e2e

#endif
