// Whole games through the window with --letters, and the same play
// without it. With the option every placed peg, the chosen colour's frame
// and the revealed code show their key letter, in black or white, with a
// contrast measured from the captured pixels; without it they show plain
// colour. Either way the rest of the board is the board picture to the
// pixel, apart from the markers, the message and the menu, which the
// play itself reads and checks.
#include <gtest/gtest.h>

#include <iostream>
#include <vector>

#include "codebreaker.h"
#include "harness.h"
#include "peg_look.h"
#include "play.h"

namespace e2e {
namespace {

// The first two rows use each colour once; then the codebreaker breaks
// the code from the markers, or rows that surely miss lose the game.
constexpr std::array<Code, 2> kEveryColour{{{1, 2, 3, 4}, {5, 6, 7, 8}}};
// Games a test may start: a blind row wins once in 4,096 games, too soon
// for a game meant to use every colour first or to be lost.
constexpr int kAttempts = 3;
// WCAG 2's least contrast for normal text.
constexpr double kLeastContrast = 4.5;

struct LettersCase {
    const char* name;
    PegLook look;
    bool win;
};
void PrintTo(const LettersCase& letters_case, std::ostream* out) { *out << letters_case.name; }

struct PlayedRow {
    int row;
    Code guess;
    Score score;
};

class LettersTest : public testing::TestWithParam<LettersCase> {
protected:
    void SetUp() override {
        if (const std::string reason = ReasonToSkip(); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        ASSERT_TRUE(SetUpHarness(harness_, true));
        if (GetParam().look == PegLook::kLettered) {
            harness_.arguments = {"--letters"};
        }
        ASSERT_TRUE(StartGameWindow(harness_));
        ASSERT_TRUE(AwaitStart());
        ASSERT_TRUE(PointAtTitle(harness_));
    }
    void TearDown() override { TearDownHarness(harness_); }

    // The board once the fade has ended; with letters, its frame's black
    // peg carries its letter.
    testing::AssertionResult AwaitStart() {
        if (GetParam().look == PegLook::kPlain) {
            return AwaitBoard(harness_);
        }
        const Frame& board = harness_.board;
        if (WaitForWindow(harness_, [&board](const Frame& frame) {
                return SameOutside(frame, board, {kSelectionIndicator}) &&
                       ShowsPeg(frame, kSelectionIndicator, 1, PegLook::kLettered);
            })) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "no board with a lettered black frame: "
                                           << DescribeDifference(CaptureWindow(harness_), board);
    }

    // Plays one game from its first row; returns its rows, and whether
    // it went as the case means it to.
    bool PlayGame(int attempt, std::vector<PlayedRow>& rows) {
        std::vector<Code> candidates = AllCodes();
        rows.clear();
        for (int row = kRowCount; row >= 1; --row) {
            const std::size_t played = rows.size();
            const Code guess = played < kEveryColour.size() ? kEveryColour[played]
                               : GetParam().win             ? ChooseGuess(candidates)
                                                : WrongGuess(candidates, attempt * kRowCount + row);
            Score score{};
            EXPECT_TRUE(PlayRow(harness_, Controls::kKeys, row, guess, score));
            rows.push_back({row, guess, score});
            if (testing::Test::HasFailure() || score.exact == 4) {
                break;
            }
            candidates = KeepConsistent(candidates, guess, score);
        }
        const bool won = rows.back().score.exact == 4;
        return GetParam().win ? won && rows.size() > kEveryColour.size()
                              : !won && rows.size() == kRowCount;
    }

    Harness harness_;
};

TEST_P(LettersTest, EveryPegShowsItsLookAndNothingElseChanges) {
    const LettersCase& letters_case = GetParam();
    const PegLook look = letters_case.look;
    std::vector<PlayedRow> rows;
    bool as_meant = false;
    for (int attempt = 0; attempt < kAttempts && !as_meant && !HasFailure(); ++attempt) {
        if (attempt > 0) {
            ASSERT_TRUE(StartNewGame(harness_, Controls::kKeys));
            ASSERT_TRUE(PointAtTitle(harness_));
        }
        as_meant = PlayGame(attempt, rows);
    }
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(as_meant) << kAttempts << " games in a row won by a blind row";

    const Frame message = BoardWithText(harness_.reference, harness_.screen->masks, kMessageAnchor,
                                        letters_case.win ? "You WIN!!!" : "You Lose!");
    const std::optional<Frame> ended = WaitForWindow(harness_, [&](const Frame& frame) {
        return ReadRevealedCode(frame, look).has_value() &&
               SameIn(frame, message, kMessageArea, harness_.blend_tolerance);
    });
    ASSERT_TRUE(ended) << "no revealed code and message at the end: "
                       << DescribeDifference(CaptureWindow(harness_), message);
    const Code code = *ReadRevealedCode(*ended, look);
    for (const PlayedRow& played : rows) {
        EXPECT_EQ(ScoreOf(code, played.guess), played.score) << "row " << played.row;
    }

    // Every peg as look paints it, over the board; the markers, the
    // message and the menu strip left to the checks above.
    Frame expected = harness_.board;
    std::vector<Area> left_out{kMessageArea, kMenuStrip};
    for (const PlayedRow& played : rows) {
        for (int slot = 0; slot < kPegsPerRow; ++slot) {
            PaintExpectedPeg(expected, SlotArea(slot, played.row), played.guess[slot], look);
        }
        left_out.push_back(MarkerColumnArea(kExactColumnLeft, played.row));
        left_out.push_back(MarkerColumnArea(kColourColumnLeft, played.row));
    }
    PaintExpectedPeg(expected, kSelectionIndicator, rows.back().guess[kPegsPerRow - 1], look);
    for (int index = 0; index < kPegsPerRow; ++index) {
        PaintExpectedPeg(expected, RevealArea(index), code[index], look);
    }
    EXPECT_TRUE(SameOutside(*ended, expected, left_out))
        << "the board, a peg, the frame or the code is off (differences counted over the "
           "whole window, markers and message included): "
        << DescribeDifference(*ended, expected);

    if (look == PegLook::kPlain) {
        return;
    }
    // The contrast of each colour's letter, from the captured pixels of
    // its peg in the first two rows.
    for (std::size_t first = 0; first < kEveryColour.size(); ++first) {
        for (int slot = 0; slot < kPegsPerRow; ++slot) {
            const int colour = kEveryColour[first][slot];
            const Area area = SlotArea(slot, kRowCount - static_cast<int>(first));
            std::optional<Colour> ink;
            std::optional<Colour> peg;
            for (int y = area.top; y <= area.bottom; ++y) {
                for (int x = area.left; x <= area.right; ++x) {
                    (LetterInk(area, colour, x, y) ? ink : peg) = ended->At(x, y);
                }
            }
            ASSERT_TRUE(ink && peg);
            const double contrast = ContrastRatio(*ink, *peg);
            std::cout << "colour " << colour << ": letter " << *ink << " on " << *peg
                      << ", contrast " << contrast << ":1\n";
            EXPECT_GE(contrast, kLeastContrast) << "colour " << colour;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Games, LettersTest,
                         testing::Values(LettersCase{"WinWithLetters", PegLook::kLettered, true},
                                         LettersCase{"LossWithLetters", PegLook::kLettered, false},
                                         LettersCase{"WinWithoutLetters", PegLook::kPlain, true},
                                         LettersCase{"LossWithoutLetters", PegLook::kPlain, false}),
                         [](const testing::TestParamInfo<LettersCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
