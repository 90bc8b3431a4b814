#include "scoring.h"

namespace {

constexpr Sint32 kPaired = 1;

// Pairs secret peg k with guess peg l when both are free.
bool Pair(PegRow& secret_matched, int k, PegRow& guess_matched, int l) {
    if (secret_matched[k] == kPaired || guess_matched[l] == kPaired) {
        return false;
    }
    secret_matched[k] = kPaired;
    guess_matched[l] = kPaired;
    return true;
}

}  // namespace

PegCounts PairPegs(const PegRow& secret, PegRow& secret_matched, const PegRow& guess,
                   PegRow& guess_matched) {
    PegCounts counts{0, 0};
    // In the first pass over the code (k = 0) every exact test of a place
    // runs before any colour test touches that place, so a peg that agrees
    // in place is never used up by a colour match.
    for (int k = 0; k < kPegsPerRow; ++k) {
        for (int l = 0; l < kPegsPerRow; ++l) {
            if (guess[l] == secret[l] && Pair(secret_matched, l, guess_matched, l)) {
                ++counts.exact;
            }
            if (k != l && guess[l] == secret[k] && Pair(secret_matched, k, guess_matched, l)) {
                ++counts.colour;
            }
        }
    }
    return counts;
}
