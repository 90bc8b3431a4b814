// Breaking the hidden code as a player does: from the markers of each
// scored row. Independent of the game's own scoring, so that a fault
// there shows up as a disagreement.
#ifndef ZORVIK_TESTS_E2E_CODEBREAKER_H
#define ZORVIK_TESTS_E2E_CODEBREAKER_H

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {

// Four peg colours (1 to 8), positions 1 to 4 at indexes 0 to 3.
using Code = std::array<int, 4>;

// The markers of a scored row.
struct Score {
    int exact;   // black markers: right colour in the right place
    int colour;  // white markers: right colour elsewhere
    friend bool operator==(const Score&, const Score&) = default;
};

// The score of guess against secret: exact is the number of equal
// positions; exact + colour is, summed over the colours, the smaller of
// the two codes' counts of that colour.
Score ScoreOf(const Code& secret, const Code& guess);

// All 4,096 codes, in the order 1111, 1112, ..., 8888.
std::vector<Code> AllCodes();

// The codes of candidates that would have given score to guess.
std::vector<Code> KeepConsistent(const std::vector<Code>& candidates, const Code& guess,
                                 const Score& score);

// The next guess from a non-empty set of codes still possible. The first
// guess is 1123; then, while many codes remain, the first of them, and
// once few remain the one whose worst score leaves the fewest. Against
// every one of the 4,096 secrets this wins within 8 rows, so a game it
// cannot win in ten means the markers were wrong.
Code ChooseGuess(const std::vector<Code>& candidates);

// A code that is surely not the secret, because it is not among the
// candidates still possible (kept in the order of AllCodes); variety
// picks a different one for different values. With all codes still
// possible nothing is sure, and it returns just some code.
Code WrongGuess(const std::vector<Code>& candidates, int variety);

// The code's colours as four digits, e.g. "1123".
inline std::string CodeText(const Code& code) {
    return {static_cast<char>('0' + code[0]), static_cast<char>('0' + code[1]),
            static_cast<char>('0' + code[2]), static_cast<char>('0' + code[3])};
}
inline std::ostream& operator<<(std::ostream& out, const Score& score) {
    return out << score.exact << " black, " << score.colour << " white";
}

}  // namespace e2e

#endif
