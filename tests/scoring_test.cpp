/*
 * Checks PairPegs in two ways: on a table of chosen cases, where the matched flags are counted
 * too, and on every pair of codes against a second way of counting. CodeFromIndex turns a number
 * into a code so that two plain loops reach all of them, and CountByRule works out the expected
 * counts from colour totals without pairing single pegs.
 */
#include "scoring.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// In expected, exact comes first and colour second.
struct ScoringCase {
    const char* name;
    PegRow secret;
    PegRow guess;
    PegCounts expected;
};

// 1 black, 2 white, 3 red, 4 green, 5 yellow, 6 blue, 7 cyan, 8 magenta.
const ScoringCase kCases[] = {
    {"no colour in common", {3, 4, 6, 5}, {2, 1, 7, 8}, {0, 0}},
    {"surplus guess pegs of a colour", {1, 1, 3, 4}, {1, 1, 1, 1}, {2, 0}},
    {"full permutation", {1, 2, 3, 4}, {2, 1, 4, 3}, {0, 4}},
    {"repeated guess colour counted once", {1, 2, 2, 3}, {2, 2, 4, 2}, {1, 1}},
    {"repeats on both sides", {3, 3, 3, 1}, {1, 3, 3, 3}, {2, 2}},
    {"three exact matches", {1, 2, 3, 4}, {1, 2, 3, 5}, {3, 0}},
    {"four exact matches", {6, 6, 2, 8}, {6, 6, 2, 8}, {4, 0}},
    {"exact match not used up by a colour match", {5, 1, 1, 1}, {1, 5, 5, 1}, {1, 2}},
};

// Each pair uses up one peg of the code and one of the guess, so both flag arrays must hold as
// many ones as the two counts together. For the code 5111 and the guess 1551 that is 1 exact and 2
// by colour, so three flags on each side; the second 5 of the guess stays unmarked.
TEST(PairPegs, ScoresTheTableOfCases) {
    for (const ScoringCase& scoring : kCases) {
        PegRow secret_matched{};
        PegRow guess_matched{};
        const PegCounts counts =
            PairPegs(scoring.secret, secret_matched, scoring.guess, guess_matched);
        EXPECT_EQ(counts.exact, scoring.expected.exact) << scoring.name;
        EXPECT_EQ(counts.colour, scoring.expected.colour) << scoring.name;
        const int paired = counts.exact + counts.colour;
        EXPECT_EQ(std::count(secret_matched.begin(), secret_matched.end(), 1), paired)
            << scoring.name;
        EXPECT_EQ(std::count(guess_matched.begin(), guess_matched.end(), 1), paired)
            << scoring.name;
    }
}

// The index is read as a number in base kColourCount, lowest digit first, with 1 added because
// colours start at 1. With 8 colours, index 10 gives 3, 2, 1, 1.
PegRow CodeFromIndex(int index) {
    PegRow code{};
    for (int& peg : code) {
        peg = 1 + index % kColourCount;
        index /= kColourCount;
    }
    return code;
}

// The counting rule: exact places, and for the two counts together the
// sum over the colours of the smaller number of pegs on either side.
PegCounts CountByRule(const PegRow& secret, const PegRow& guess) {
    // One entry more than there are colours lets a colour serve directly as the index; entry 0
    // stays unused.
    std::array<int, kColourCount + 1> in_secret{};
    std::array<int, kColourCount + 1> in_guess{};
    int exact = 0;
    for (int index = 0; index < kPegsPerRow; ++index) {
        exact += secret[index] == guess[index];
        ++in_secret[secret[index]];
        ++in_guess[guess[index]];
    }
    int common = 0;
    for (int colour = 1; colour <= kColourCount; ++colour) {
        common += std::min(in_secret[colour], in_guess[colour]);
    }
    // The common pegs include the exact ones, which are taken off here. For 1223 against 2242,
    // colour 2 gives min(2, 3) = 2 and one of these is in place, leaving {1, 1}.
    return {exact, common - exact};
}

TEST(PairPegs, AgreesWithTheCountingRuleForEveryPairOfCodes) {
    constexpr int kCodes = kColourCount * kColourCount * kColourCount * kColourCount;
    int mismatches = 0;
    for (int secret_index = 0; secret_index < kCodes; ++secret_index) {
        const PegRow secret = CodeFromIndex(secret_index);
        for (int guess_index = 0; guess_index < kCodes; ++guess_index) {
            const PegRow guess = CodeFromIndex(guess_index);
            PegRow secret_matched{};
            PegRow guess_matched{};
            const PegCounts counts = PairPegs(secret, secret_matched, guess, guess_matched);
            const PegCounts expected = CountByRule(secret, guess);
            if (counts.exact != expected.exact || counts.colour != expected.colour) {
                // Only the first five mismatches are printed, as a broken rule could fail for
                // millions of pairs; the total is checked at the end.
                if (++mismatches <= 5) {
                    ADD_FAILURE() << "secret index " << secret_index << ", guess index "
                                  << guess_index;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
