/*
 * Checks that a game survives being written as one line of text and read back, and that damaged
 * text is refused. Play builds the expected game by scoring guesses with PairPegs, Encoded turns
 * it into text, and ExpectSameGame compares it with what DecodeSavedGame rebuilds. The text has
 * colon-separated fields: a prefix with its version, the code, the chosen colour, the current row,
 * the scored rows and the ending. It carries no marker counts, so reading has to score the rows
 * again. The damaged texts are tried last, against a state and rows that must stay as they were.
 */
#include "saved_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scoring.h"

namespace {

// 1 black, 2 white, 3 red, 4 green, 5 yellow, 6 blue, 7 cyan, 8 magenta.
constexpr PegRow kSecret{3, 5, 1, 7};

// A game as the rules leave it after the rows played (each scored as
// SubmitGuess and EvaluateGuess score it, play stopping at a win), then
// the pegs of the current row and the chosen colour.
struct Played {
    GameState state;
    ScoredRows rows;
};

// The row starts at kFirstRow and goes down by one for each guess scored, the winning one
// included. The pegs in current are used only if the game is still open afterwards, so callers
// pass {} for a finished game. The caller keeps the number of guesses within what ScoredRows can
// hold.
Played Play(const std::vector<PegRow>& guesses, PegRow current, PegColour colour) {
    // The values are positional, so a change in the order of GameState's members has to be
    // followed here and in the refusal test below.
    Played played{GameState{kSecret, {}, {}, {}, kFirstRow, colour, 0}, {}};
    GameState& state = played.state;
    for (const PegRow& guess : guesses) {
        state.guess = guess;
        const PegCounts counts =
            PairPegs(state.secret, state.secret_matched, state.guess, state.guess_matched);
        played.rows.guesses[played.rows.count] = guess;
        played.rows.counts[played.rows.count] = counts;
        ++played.rows.count;
        --state.row;
        if (counts.exact == kPegsPerRow) {
            state.won = 1;
            // A win returns before the clearing below: the state keeps the winning guess and its
            // matched flags, and decoding must bring these back although the text shows the
            // current row as 0000.
            return played;
        }
        // After a miss the next row starts empty, with no peg of the code or the guess marked as
        // matched.
        state.guess = {};
        state.secret_matched = {};
        state.guess_matched = {};
    }
    if (!GameIsOver(state)) {
        state.guess = current;
    }
    return played;
}

// The count may be 0 to 10, the length of the list. No row equals kSecret, but the last two use
// its four colours in another order: 7153 has no exact place and 3571 has two, so a full set of
// right colours is not taken for a win.
std::vector<PegRow> Misses(int count) {
    const std::vector<PegRow> misses{{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4},
                                     {5, 5, 5, 5}, {6, 6, 6, 6}, {7, 7, 7, 7}, {8, 8, 8, 8},
                                     {7, 1, 5, 3}, {3, 5, 7, 1}};
    return {misses.begin(), misses.begin() + count};
}

// The winning row comes on top of the misses, so 9 misses already fill ten rows.
std::vector<PegRow> MissesThenWin(int misses) {
    std::vector<PegRow> rows = Misses(misses);
    rows.push_back(kSecret);
    return rows;
}

// The string is built up to the first zero character, so this relies on EncodeSavedGame leaving
// the text zero-terminated.
std::string Encoded(const Played& played) {
    SavedGameText text{};
    EncodeSavedGame(played.state, played.rows, text);
    return text.data();
}

void ExpectSameGame(const Played& expected, const GameState& state, const ScoredRows& rows) {
    EXPECT_EQ(state.secret, expected.state.secret);
    EXPECT_EQ(state.secret_matched, expected.state.secret_matched);
    EXPECT_EQ(state.guess, expected.state.guess);
    EXPECT_EQ(state.guess_matched, expected.state.guess_matched);
    EXPECT_EQ(state.row, expected.state.row);
    EXPECT_EQ(state.selected_colour, expected.state.selected_colour);
    EXPECT_EQ(state.won, expected.state.won);
    // The count must agree before the loop, which would otherwise compare rows that one side has
    // not scored. A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(rows.count, expected.rows.count);
    for (Sint32 index = 0; index < rows.count; ++index) {
        EXPECT_EQ(rows.guesses[index], expected.rows.guesses[index]) << "row " << index;
        EXPECT_EQ(rows.counts[index].exact, expected.rows.counts[index].exact) << "row " << index;
        EXPECT_EQ(rows.counts[index].colour, expected.rows.counts[index].colour) << "row " << index;
    }
}

struct RoundTrip {
    const char* name;
    Played played;
    const char* text;
};

// The table is filled before main runs, by real calls to Play. In the fourth game the code 3517 is
// followed by the chosen colour 6, the waiting row 3516 and the scored rows 3157 and 2288. An
// empty slot is written as 0, and a game without scored rows has nothing between its two colons.
const RoundTrip kRoundTrips[] = {
    {"a new game", Play({}, {}, kBlack), "zorvik1:3517:1:0000::playing"},
    {"a colour chosen, no peg placed", Play({}, {}, 8), "zorvik1:3517:8:0000::playing"},
    {"pegs of the first row", Play({}, {0, 6, 0, 2}, 2), "zorvik1:3517:2:0602::playing"},
    {"two rows scored, a full row waiting", Play({{3, 1, 5, 7}, {2, 2, 8, 8}}, {3, 5, 1, 6}, 6),
     "zorvik1:3517:6:3516:3157,2288:playing"},
    {"nine rows scored, the last row to play", Play(Misses(9), {1, 0, 0, 0}, 1),
     "zorvik1:3517:1:1000:1111,2222,3333,4444,5555,6666,7777,8888,7153:playing"},
    {"won with the first row", Play(MissesThenWin(0), {}, 4), "zorvik1:3517:4:0000:3517:won"},
    {"won with the tenth row", Play(MissesThenWin(9), {}, 7),
     "zorvik1:3517:7:0000:1111,2222,3333,4444,5555,6666,7777,8888,7153,3517:won"},
    {"lost", Play(Misses(10), {}, 3),
     "zorvik1:3517:3:0000:1111,2222,3333,4444,5555,6666,7777,8888,7153,3571:lost"},
};

TEST(SavedGame, EveryKindOfStateComesBackAsTheRulesLeftIt) {
    for (const RoundTrip& trip : kRoundTrips) {
        SCOPED_TRACE(trip.name);
        const std::string text = Encoded(trip.played);
        // The exact text is compared as well as the round trip, because a change made to both
        // writing and reading would still come back equal but could not read games stored earlier.
        EXPECT_EQ(text, trip.text);
        GameState state{};
        ScoredRows rows;
        ASSERT_TRUE(DecodeSavedGame(text.data(), text.size(), state, rows));
        ExpectSameGame(trip.played, state, rows);
    }
}

TEST(SavedGame, TheMarkersAreScoredAgainNeverRead) {
    Played played = Play({{3, 1, 5, 7}, {7, 7, 3, 3}}, {}, 1);
    const std::string text = Encoded(played);
    // Whatever the rows' counts said when written, reading scores them.
    Played wrong = played;
    // Four exact places would mean a win in the first row, yet the text must not change. Against
    // 3517, the row 3157 has 3 and 7 in place and 1 and 5 swapped, giving 2 and 2; 7733 has one 7
    // and one 3 that count, both out of place, giving 0 and 2.
    wrong.rows.counts[0] = {4, 0};
    wrong.rows.counts[1] = {0, 0};
    EXPECT_EQ(Encoded(wrong), text);
    GameState state{};
    ScoredRows rows;
    ASSERT_TRUE(DecodeSavedGame(text.data(), text.size(), state, rows));
    EXPECT_EQ(rows.counts[0].exact, 2);
    EXPECT_EQ(rows.counts[0].colour, 2);
    EXPECT_EQ(rows.counts[1].exact, 0);
    EXPECT_EQ(rows.counts[1].colour, 2);
}

// Ten rows take 40 digits and 9 commas. With 20 characters before them and ":lost" after them that
// makes 74, or 75 with the closing zero. A game still being played has at most nine rows, which
// outweighs its longer ending.
TEST(SavedGame, TheLongestGameFitsWithRoomToSpare) {
    const std::string text = Encoded(Play(Misses(10), {}, 8));
    EXPECT_LT(text.size() + 1, kSavedGameCapacity);
}

// The text is a std::string so that a zero inside it is kept and its full length reaches the
// decoder.
struct Damage {
    const char* name;
    std::string text;
};

// This must stand before kDamages, whose entries are cut from it while the file's constants are
// being set up in order.
const std::string kTwoRows = "zorvik1:3517:6:3516:3157,2288:playing";

// Filled up to the full capacity, the text is longer than an encoded game can be, since that needs
// one place for its closing zero.
std::string LongerThanAnyGame() {
    std::string text = kTwoRows;
    text.resize(kSavedGameCapacity, ' ');
    return text;
}

const std::vector<Damage> kDamages = {
    {"nothing", ""},
    {"cut short in the rows", kTwoRows.substr(0, 27)},
    {"cut short in the ending", kTwoRows.substr(0, kTwoRows.size() - 1)},
    {"cut short before the ending", kTwoRows.substr(0, 30)},
    {"something more at the end", kTwoRows + "x"},
    {"a line end after it", kTwoRows + "\n"},
    {"a zero inside", std::string("zorvik1:3517:6:3516:3157,2288:play\0ing", 38)},
    {"a future version", "zorvik2:3517:6:3516:3157,2288:playing"},
    {"a version with more digits", "zorvik10:3517:6:3516:3157,2288:playing"},
    {"another site's data", R"({"board":["green","red"],"solution":"cigar"})"},
    {"another program's prefix", "zorvak1:3517:6:3516:3157,2288:playing"},
    {"a code colour of 0", "zorvik1:3507:6:3516:3157,2288:playing"},
    {"a code colour of 9", "zorvik1:3917:6:3516:3157,2288:playing"},
    {"a code of three pegs", "zorvik1:351:6:3516:3157,2288:playing"},
    {"a code of five pegs", "zorvik1:35177:6:3516:3157,2288:playing"},
    {"a chosen colour of 0", "zorvik1:3517:0:3516:3157,2288:playing"},
    {"a chosen colour of 9", "zorvik1:3517:9:3516:3157,2288:playing"},
    {"two chosen colours", "zorvik1:3517:66:3516:3157,2288:playing"},
    {"a current peg of 9", "zorvik1:3517:6:3596:3157,2288:playing"},
    {"a current peg that is no digit", "zorvik1:3517:6:35/6:3157,2288:playing"},
    {"a current row of three pegs", "zorvik1:3517:6:351:3157,2288:playing"},
    {"a scored peg of 0", "zorvik1:3517:6:3516:3157,2208:playing"},
    {"a scored peg of 9", "zorvik1:3517:6:3516:3157,2298:playing"},
    {"a scored row of five pegs", "zorvik1:3517:6:3516:31577,2288:playing"},
    {"a scored row of three pegs", "zorvik1:3517:6:3516:3157,228:playing"},
    {"an empty scored row", "zorvik1:3517:6:3516:3157,,2288:playing"},
    {"a scored row parted by a space", "zorvik1:3517:6:3516:3157, 2288:playing"},
    {"eleven rows",
     "zorvik1:3517:3:0000:1111,2222,3333,4444,5555,6666,7777,8888,7153,3571,"
     "1111:lost"},
    {"a tenth row still played",
     "zorvik1:3517:3:1000:1111,2222,3333,4444,5555,6666,7777,"
     "8888,7153,3571:playing"},
    {"lost after nine rows",
     "zorvik1:3517:3:0000:1111,2222,3333,4444,5555,6666,7777,8888,"
     "7153:lost"},
    {"lost with a winning last row",
     "zorvik1:3517:3:0000:1111,2222,3333,4444,5555,6666,7777,"
     "8888,7153,3517:lost"},
    {"won with no row", "zorvik1:3517:3:0000::won"},
    {"won with a row that does not win", "zorvik1:3517:3:0000:3157:won"},
    {"a win before the last row", "zorvik1:3517:3:0000:3517,2288:won"},
    {"a win then play going on", "zorvik1:3517:3:0000:3517,2288:playing"},
    {"still playing after a winning row", "zorvik1:3517:3:0000:2288,3517:playing"},
    {"a won game with pegs in its current row", "zorvik1:3517:3:0100:3517:won"},
    {"a lost game with pegs in its current row",
     "zorvik1:3517:3:0001:1111,2222,3333,4444,5555,6666,7777,8888,7153,3571:lost"},
    {"an ending in capitals", "zorvik1:3517:6:3516:3157,2288:Playing"},
    {"an unknown ending", "zorvik1:3517:6:3516:3157,2288:paused"},
    {"no ending", "zorvik1:3517:6:3516:3157,2288:"},
    {"a field missing", "zorvik1:3517:3516:3157,2288:playing"},
    {"longer than any game", LongerThanAnyGame()},
    {"megabytes long", kTwoRows + std::string(4 << 20, '1')},
};

TEST(SavedGame, EveryKindOfDamageIsRefusedAndChangesNothing) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        // These values differ from a cleared state, so a decoder that resets or partly fills its
        // output before refusing the text is caught.
        const GameState untouched{{1, 2, 3, 4}, {}, {5, 0, 0, 0}, {}, 7, 2, 0};
        GameState state = untouched;
        ScoredRows rows;
        rows.count = 3;
        rows.guesses[0] = {8, 8, 8, 8};
        EXPECT_FALSE(DecodeSavedGame(damage.text.data(), damage.text.size(), state, rows));
        // Comparing the bytes covers the whole state at once, fields added later included.
        EXPECT_EQ(std::memcmp(&state, &untouched, sizeof state), 0);
        EXPECT_EQ(rows.count, 3);
        EXPECT_EQ(rows.guesses[0], (PegRow{8, 8, 8, 8}));
    }
    // The same text undamaged is a game: the table damages a sound one.
    GameState state{};
    ScoredRows rows;
    EXPECT_TRUE(DecodeSavedGame(kTwoRows.data(), kTwoRows.size(), state, rows));
}

}  // namespace
