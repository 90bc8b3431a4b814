/*
 * Solves the hidden code by elimination: starting from the full list, each scored row keeps just
 * the codes that would have scored the same, and the next guess comes from those left. One scoring
 * function serves both the filtering and the weighing of guesses. Nothing is kept between calls,
 * so the caller carries the candidates from row to row, in ascending order because WrongGuess
 * searches them by bisection.
 */
#include "codebreaker.h"

#include <algorithm>

namespace e2e {

namespace {

constexpr int kColours = 8;
constexpr int kCodeCount = 4096;
constexpr Code kOpening{1, 1, 2, 3};
// Above this many candidates the minimax choice costs more than it saves.
constexpr std::size_t kMinimaxLimit = 400;
// Scores indexed by exact * 5 + colour.
constexpr int kScoreKinds = 25;

int ScoreIndex(const Score& score) { return score.exact * 5 + score.colour; }

// The size of the largest group of candidates that guess leaves together.
std::size_t WorstGroup(const std::vector<Code>& candidates, const Code& guess) {
    std::array<std::size_t, kScoreKinds> groups{};
    for (const Code& secret : candidates) {
        ++groups[ScoreIndex(ScoreOf(secret, guess))];
    }
    return *std::max_element(groups.begin(), groups.end());
}

// A step through the codes that reaches every one (odd, so coprime with
// 4,096) and mixes the colours of the codes it passes.
constexpr int kVarietyStride = 1933;

}  // namespace

Score ScoreOf(const Code& secret, const Code& guess) {
    std::array<int, kColours + 1> in_secret{};
    std::array<int, kColours + 1> in_guess{};
    int exact = 0;
    for (std::size_t i = 0; i < secret.size(); ++i) {
        exact += secret[i] == guess[i] ? 1 : 0;
        ++in_secret[secret[i]];
        ++in_guess[guess[i]];
    }
    // Secret 1123 against guess 1211 shares two 1s and one 2, so common is 3; one peg is exact,
    // which leaves 2 for colour.
    int common = 0;
    for (int colour = 1; colour <= kColours; ++colour) {
        common += std::min(in_secret[colour], in_guess[colour]);
    }
    return {exact, common - exact};
}

std::vector<Code> AllCodes() {
    std::vector<Code> codes;
    codes.reserve(kCodeCount);
    for (int index = 0; index < kCodeCount; ++index) {
        // The index read as four base-8 digits, each plus one: 83 is 0123 in octal and gives 1234.
        codes.push_back(
            {index / 512 + 1, index / 64 % kColours + 1, index / 8 % kColours + 1, index % 8 + 1});
    }
    return codes;
}

std::vector<Code> KeepConsistent(const std::vector<Code>& candidates, const Code& guess,
                                 const Score& score) {
    std::vector<Code> kept;
    for (const Code& code : candidates) {
        if (ScoreOf(code, guess) == score) {
            kept.push_back(code);
        }
    }
    return kept;
}

Code ChooseGuess(const std::vector<Code>& candidates) {
    if (candidates.size() == kCodeCount) {
        return kOpening;
    }
    if (candidates.size() > kMinimaxLimit) {
        return candidates.front();
    }
    Code best = candidates.front();
    // Larger than any group can be, so the first candidate always replaces it; on a tie the
    // earlier guess stays.
    std::size_t best_worst = candidates.size() + 1;
    for (const Code& guess : candidates) {
        const std::size_t worst = WorstGroup(candidates, guess);
        if (worst < best_worst) {
            best_worst = worst;
            best = guess;
        }
    }
    return best;
}

Code WrongGuess(const std::vector<Code>& candidates, int variety) {
    const std::vector<Code> all = AllCodes();
    for (int step = 0; step < kCodeCount; ++step) {
        // variety must not be negative, or the remainder could index before the start.
        const Code& code = all[(variety + step) * kVarietyStride % kCodeCount];
        // With every code still possible the search would always succeed, and variety would make
        // no difference.
        if (candidates.size() == all.size() ||
            !std::binary_search(candidates.begin(), candidates.end(), code)) {
            return code;
        }
    }
    return all.front();
}

}  // namespace e2e
