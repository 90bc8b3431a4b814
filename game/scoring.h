// Scoring a guess against the hidden code: counting only, no painting.
#ifndef ZORVIK_GAME_SCORING_H
#define ZORVIK_GAME_SCORING_H

#include "game.h"

struct PegCounts {
    Sint32 exact;   // pegs of the right colour in the right place
    Sint32 colour;  // further pegs whose colour the code holds elsewhere
};

// Pairs the pegs of guess with those of secret, each peg at most once,
// exact places first, and returns the two counts (each 0 to 4, together
// at most 4). Expects all flags 0 and values 1 to 8; leaves the flags of
// paired pegs at 1. Reads and writes nothing else.
PegCounts PairPegs(const PegRow& secret, PegRow& secret_matched, const PegRow& guess,
                   PegRow& guess_matched);

#endif
