// Fuzz target: the input is the text the page found in its storage,
// read with DecodeSavedGame. A text it refuses must leave the game and
// rows as they were. A text it accepts must give a game the rules reach
// (colours in range, the markers the game's own scoring gives, play
// stopped at the first win or after the tenth row) and must be the very
// text EncodeSavedGame writes for that game, so that what is read back
// is what was kept. A broken promise prints what broke and traps, which
// libFuzzer reports as a crash.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game.h"
#include "require.h"
#include "saved_game.h"
#include "scoring.h"

namespace {

bool InRange(PegColour colour, PegColour lowest) {
    return colour >= lowest && colour <= kColourCount;
}

bool RowInRange(const PegRow& pegs, PegColour lowest) {
    for (PegColour peg : pegs) {
        if (!InRange(peg, lowest)) {
            return false;
        }
    }
    return true;
}

bool SameCounts(const PegCounts& a, const PegCounts& b) {
    return a.exact == b.exact && a.colour == b.colour;
}

void CheckReachable(const GameState& state, const ScoredRows& rows) {
    Require(rows.count >= 0 && rows.count <= kFirstRow, "a row count from 0 to 10");
    Require(state.row == kFirstRow - rows.count, "the row being composed follows the scored rows");
    Require(RowInRange(state.secret, 1), "a code of colours 1 to 8");
    Require(InRange(state.selected_colour, 1), "a chosen colour 1 to 8");
    Require(RowInRange(state.guess, kEmptySlot), "current pegs 0 to 8");
    for (Sint32 index = 0; index < rows.count; ++index) {
        Require(RowInRange(rows.guesses[index], 1), "scored pegs 1 to 8");
        PegRow secret_flags{};
        PegRow guess_flags{};
        const PegCounts counts =
            PairPegs(state.secret, secret_flags, rows.guesses[index], guess_flags);
        Require(SameCounts(counts, rows.counts[index]), "markers scored by the game's rules");
        Require(counts.exact < kPegsPerRow || index == rows.count - 1,
                "no win before the last row");
    }
    const bool last_wins = rows.count > 0 && rows.counts[rows.count - 1].exact == kPegsPerRow;
    Require((state.won == 1) == last_wins, "won exactly when the last row wins");
    if (state.won == 1) {
        Require(state.guess == rows.guesses[rows.count - 1], "a won game keeps its row");
        Require(
            state.secret_matched == PegRow{1, 1, 1, 1} && state.guess_matched == PegRow{1, 1, 1, 1},
            "a won game's pegs all paired");
    } else {
        Require(state.secret_matched == PegRow{} && state.guess_matched == PegRow{},
                "no pairing flags outside a win");
        Require(state.row > 0 || state.guess == PegRow{}, "a lost game's current row empty");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const GameState untouched{{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}, 99, 99, 99};
    GameState state = untouched;
    ScoredRows rows;
    rows.count = 99;
    if (!DecodeSavedGame(text, size, state, rows)) {
        Require(std::memcmp(&state, &untouched, sizeof state) == 0,
                "a refused text changes no state");
        Require(rows.count == 99, "a refused text changes no rows");
        return 0;
    }
    CheckReachable(state, rows);
    SavedGameText written{};
    EncodeSavedGame(state, rows, written);
    Require(std::strlen(written.data()) == size && std::memcmp(written.data(), text, size) == 0,
            "an accepted text is the one the game writes for what it gave");
    return 0;
}
