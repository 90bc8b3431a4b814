// Whole games played through the window, once with the mouse and once
// with the keys (and in a page once with taps): one broken from the markers like a player would,
// and one lost on purpose over all ten rows.
#include "play.h"

#include <gtest/gtest.h>

#include <vector>

#include "codebreaker.h"
#include "harness.h"

namespace e2e {
namespace {

// Games the loss test may start: its first row is a blind guess, which
// wins once in 4,096 games.
constexpr int kLossAttempts = 3;

// Every score shown fits code.
testing::AssertionResult FitsAllScores(const Code& code, const std::vector<Turn>& turns) {
    for (std::size_t index = 0; index < turns.size(); ++index) {
        const Score fitting = ScoreOf(code, turns[index].guess);
        if (!(fitting == turns[index].score)) {
            return testing::AssertionFailure()
                   << "row " << kRowCount - index << " (" << CodeText(turns[index].guess)
                   << ") shows " << turns[index].score << " but scores " << fitting << " against "
                   << CodeText(code);
        }
    }
    return testing::AssertionSuccess();
}

class PlayTest : public testing::TestWithParam<Controls> {
protected:
    void SetUp() override {
        if (const std::string reason = ReasonToSkip(); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        if (GetParam() == Controls::kTaps && !UsesWeb()) {
            GTEST_SKIP() << "taps reach the game in a web page only";
        }
        if (GetParam() == Controls::kTaps && EngineOfRun() == Engine::kWebKit) {
            GTEST_SKIP() << "WebKitGTK's WebDriver gives a finger's actions as a mouse's";
        }
        ASSERT_TRUE(SetUpHarness(harness_, true));
        ASSERT_TRUE(StartGameWindow(harness_));
        ASSERT_TRUE(AwaitBoard(harness_));
        ASSERT_TRUE(PointAtTitle(harness_));
    }
    void TearDown() override { TearDownHarness(harness_); }

    // The board with message drawn at the anchor.
    Frame WithMessage(const char* message) const {
        return BoardWithText(harness_.reference, harness_.screen->masks, kMessageAnchor, message);
    }

    Harness harness_;
};

TEST_P(PlayTest, BreakingTheCodeWinsAndRevealsIt) {
    std::vector<Turn> turns;
    ASSERT_TRUE(BreakCode(harness_, GetParam(), turns));
    const int winning_row = kRowCount + 1 - static_cast<int>(turns.size());

    const std::optional<Frame> revealed = WaitForWindow(
        harness_, [](const Frame& frame) { return ReadRevealedCode(frame).has_value(); });
    ASSERT_TRUE(revealed) << "the code is not shown";
    EXPECT_EQ(*ReadRevealedCode(*revealed), turns.back().guess);
    EXPECT_TRUE(FitsAllScores(*ReadRevealedCode(*revealed), turns));
    EXPECT_TRUE(ReadRowMarks(*revealed, harness_.board, winning_row).colour_column_blank)
        << "a winning row gets no colour column, not even \"X\"";
    EXPECT_TRUE(
        SameIn(*revealed, WithMessage("You WIN!!!"), kMessageArea, harness_.blend_tolerance));
}

TEST_P(PlayTest, TenWrongRowsLoseRevealTheCodeAndEndPlay) {
    std::vector<Turn> turns;
    for (int attempt = 0; attempt < kLossAttempts && turns.size() < kRowCount; ++attempt) {
        if (attempt > 0) {
            ASSERT_TRUE(StartNewGame(harness_, GetParam()));
            ASSERT_TRUE(PointAtTitle(harness_));
        }
        std::vector<Code> candidates = AllCodes();
        turns.clear();
        for (int row = kRowCount; row >= 1; --row) {
            const Code guess = WrongGuess(candidates, attempt * kRowCount + row);
            Score score{};
            ASSERT_TRUE(PlayRow(harness_, GetParam(), row, guess, score));
            turns.push_back({guess, score});
            if (score.exact == 4) {
                break;  // the blind first guess was the code: start over
            }
            candidates = KeepConsistent(candidates, guess, score);
        }
    }
    ASSERT_EQ(turns.size(), kRowCount);
    ASSERT_LT(turns.back().score.exact, 4);

    // Shown at once, with no further input, whichever control submitted.
    const Frame lose_message = WithMessage("You Lose!");
    const std::optional<Frame> lost =
        WaitForWindow(harness_, [&lose_message, this](const Frame& frame) {
            return ReadRevealedCode(frame).has_value() &&
                   SameIn(frame, lose_message, kMessageArea, harness_.blend_tolerance);
        });
    ASSERT_TRUE(lost) << "no revealed code and \"You Lose!\" after the tenth row";
    EXPECT_TRUE(FitsAllScores(*ReadRevealedCode(*lost), turns));

    // Play is over: a row 0 is neither composed nor scored, and Make
    // Guess no longer lights up.
    ASSERT_TRUE(TryToPlay(harness_, GetParam(), 0, turns.front().guess));
    const Frame after = CaptureWindow(harness_);
    EXPECT_TRUE(SameOutside(after, *lost, {kMenuStrip})) << DescribeDifference(after, *lost);
    const std::optional<Frame> hovered = HoverMakeGuess(harness_);
    ASSERT_TRUE(hovered);
    EXPECT_EQ(hovered->At(kMakeGuessBoxPixel.x, kMakeGuessBoxPixel.y), kButtonGrey);
}

INSTANTIATE_TEST_SUITE_P(Controls, PlayTest,
                         testing::Values(Controls::kMouse, Controls::kKeys, Controls::kTaps),
                         [](const testing::TestParamInfo<Controls>& info) {
                             return std::string(ControlsName(info.param));
                         });

}  // namespace
}  // namespace e2e
