/*
 * Gives Narrate pairs of game states, before and after one input, and compares the English
 * sentence it writes word for word. The states are built by hand with Composing and Won, so no
 * game is played and each pair has to be one that the input could lead to. All share the code red,
 * green, blue, yellow, from which the expected marker counts follow. The table's cases each start
 * with a fresh Narration; the later tests carry one through several calls, since it holds the
 * scored rows and whether the end was told.
 */
#include "narration.h"
#include "narration_states.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NarrationCase {
    const char* name;
    GameState before;
    GameState after;
    NarratedEvent event;
    bool told_over;  // whether the end was told already
    // Empty when the event is to pass in silence.
    const char* sentence;
};

// These two events name no held slot; the cases that need another input, or a held slot key, spell
// theirs out.
constexpr NarratedEvent kPlay{NarratedInput::kPlay};
constexpr NarratedEvent kSubmit{NarratedInput::kSubmit};

// Rows count down from 10, so a guess made at row 8 is told as row 11 - 8 = 3, and the row after
// it, 7, is the number left. A win leaves row at the next one: Won(7) means 10 - 7 = 3 rows used.
// Markers are worked against {3, 4, 6, 5}: {3, 4, 5, 6} has two pegs in place and two swapped, so
// 2 black, 2 white; {2, 2, 4, 4} has two greens for the code's single one, so only 1 white. With
// slot 3 held, {3, 4, 0, 5} is scored as {3, 4, 8, 5}, 3 black.
const NarrationCase kCases[] = {
    {"a colour chosen", Composing(10, 1, {}), Composing(10, 3, {}), kPlay, false, "Red."},
    {"the colour chosen again", Composing(10, 3, {}), Composing(10, 3, {}), kPlay, false, ""},
    {"a peg placed", Composing(9, 3, {}), Composing(9, 3, {0, 3, 0, 0}), kPlay, false,
     "Slot 2, red."},
    {"a peg placed with its colour chosen", Composing(9, 1, {}), Composing(9, 8, {0, 0, 0, 8}),
     kPlay, false, "Slot 4, magenta."},
    {"a peg replaced", Composing(9, 6, {6, 3, 0, 0}), Composing(9, 7, {6, 7, 0, 0}), kPlay, false,
     "Slot 2, cyan."},
    {"the same peg placed again", Composing(9, 3, {0, 3, 0, 0}), Composing(9, 3, {0, 3, 0, 0}),
     kPlay, false, ""},
    {"a key or click that does nothing", Composing(9, 3, {1, 0, 0, 0}),
     Composing(9, 3, {1, 0, 0, 0}), kPlay, false, ""},
    {"motion or a click on nothing",
     Composing(9, 3, {}),
     Composing(9, 3, {}),
     {NarratedInput::kNothing},
     false,
     ""},
    {"a submit with one empty slot", Composing(8, 3, {3, 4, 0, 5}), Composing(8, 3, {3, 4, 0, 5}),
     kSubmit, false, "Slot 3 is empty."},
    {"a submit with empty slots", Composing(8, 3, {0, 4, 0, 0}), Composing(8, 3, {0, 4, 0, 0}),
     kSubmit, false, "Slots 1, 3, 4 are empty."},
    {"a row scored", Composing(8, 5, {3, 4, 5, 6}), Composing(7, 5, {}), kSubmit, false,
     "Row 3: red, green, yellow, blue. 2 black, 2 white. 7 rows left."},
    {"a row with no marker", Composing(10, 1, {1, 2, 7, 8}), Composing(9, 1, {}), kSubmit, false,
     "Row 1: black, white, cyan, magenta. 0 black, 0 white. 9 rows left."},
    {"a row scored with one left", Composing(2, 3, {3, 3, 3, 3}), Composing(1, 3, {}), kSubmit,
     false, "Row 9: red, red, red, red. 1 black, 0 white. 1 row left."},
    {"a slot key held with Return",
     Composing(8, 8, {3, 4, 0, 5}),
     Composing(7, 8, {}),
     {NarratedInput::kSubmit, {false, false, true, false}},
     false,
     "Row 3: red, green, magenta, yellow. 3 black, 0 white. 7 rows left."},
    {"a win", Composing(8, 5, kSecret), Won(7), kSubmit, false,
     "Row 3: red, green, blue, yellow. 4 black. You win in 3 rows."},
    {"a win at the first row", Composing(10, 5, kSecret), Won(9), kSubmit, false,
     "Row 1: red, green, blue, yellow. 4 black. You win in 1 row."},
    {"a loss", Composing(1, 2, {2, 2, 4, 4}), Composing(0, 2, {}), kSubmit, false,
     "Row 10: white, white, green, green. 0 black, 1 white. You lose. The code was red, green, "
     "blue, yellow."},
    {"a key after the end", Composing(0, 2, {}), Composing(0, 2, {}), kPlay, false,
     "The game is over. Press n for a new game."},
    {"Make Guess after a win", Won(7), Won(7), kSubmit, false,
     "The game is over. Press n for a new game."},
    {"a key after the end, told before", Composing(0, 2, {}), Composing(0, 2, {}), kPlay, true, ""},
    {"a new game",
     Won(7),
     Composing(10, 1, {}),
     {NarratedInput::kNewGame},
     true,
     "New game: ten rows to find four pegs of eight colours."},
    {"the state again, no row scored",
     Composing(10, 4, {0, 8, 0, 0}),
     Composing(10, 4, {0, 8, 0, 0}),
     {NarratedInput::kTellAgain},
     false,
     "Chosen colour: green. Row 1, now: empty, magenta, empty, empty."},
};

}  // namespace

TEST(Narrate, SaysTheTableOfCases) {
    for (const NarrationCase& test : kCases) {
        Narration narration{};
        narration.told_over = test.told_over;
        Sentence sentence;
        // With the buffer full of '#', a case expecting "" passes only if Narrate itself writes
        // the ending zero when it has nothing to say.
        sentence.fill('#');
        Narrate(EnglishPhrasebook(), test.before, test.after, test.event, narration, sentence);
        EXPECT_EQ(std::string(sentence.data()), test.sentence) << test.name;
    }
}

// One game told event by event with one narration: the rows it keeps,
// the whole state said again, the end told once, and a new game that
// forgets the rows.
TEST(Narrate, KeepsTheScoredRowsAndTellsTheEndOnce) {
    // Placing the pegs is left out between steps, so a step's before may hold a guess that the
    // previous after lacks; what links the steps is the narration.
    struct Step {
        GameState before;
        GameState after;
        NarratedInput input;
        const char* sentence;
    };
    // The order matters. The two submits store rows 1 and 2, which the third step repeats after
    // the row being composed. The win adds row 3, the next key tells the end, and the submit after
    // it is silent because the end has been told; asking for the state still gets an answer. The
    // last step lists no scored rows, which shows that the new game dropped all three.
    const Step steps[] = {
        {Composing(10, 1, {1, 1, 2, 2}), Composing(9, 1, {}), NarratedInput::kSubmit,
         "Row 1: black, black, white, white. 0 black, 0 white. 9 rows left."},
        {Composing(9, 1, {3, 3, 4, 4}), Composing(8, 1, {}), NarratedInput::kSubmit,
         "Row 2: red, red, green, green. 1 black, 1 white. 8 rows left."},
        {Composing(8, 6, {6, 0, 0, 0}), Composing(8, 6, {6, 0, 0, 0}), NarratedInput::kTellAgain,
         "Chosen colour: blue. Row 3, now: blue, empty, empty, empty."
         " Row 1: black, black, white, white. 0 black, 0 white."
         " Row 2: red, red, green, green. 1 black, 1 white."},
        {Composing(8, 6, kSecret), Won(7), NarratedInput::kSubmit,
         "Row 3: red, green, blue, yellow. 4 black. You win in 3 rows."},
        {Won(7), Won(7), NarratedInput::kPlay, "The game is over. Press n for a new game."},
        {Won(7), Won(7), NarratedInput::kSubmit, ""},
        {Won(7), Won(7), NarratedInput::kTellAgain,
         "Chosen colour: yellow. You win in 3 rows."
         " Row 1: black, black, white, white. 0 black, 0 white."
         " Row 2: red, red, green, green. 1 black, 1 white."
         " Row 3: red, green, blue, yellow. 4 black."},
        {Won(7), Composing(10, 1, {}), NarratedInput::kNewGame,
         "New game: ten rows to find four pegs of eight colours."},
        {Composing(10, 1, {}), Composing(10, 1, {}), NarratedInput::kTellAgain,
         "Chosen colour: black. Row 1, now: empty, empty, empty, empty."},
    };
    // Declared outside the loop, as a fresh one for each step would lose the rows and tell the end
    // twice.
    Narration narration{};
    int number = 0;
    for (const Step& step : steps) {
        Sentence sentence;
        Narrate(EnglishPhrasebook(), step.before, step.after, {step.input}, narration, sentence);
        EXPECT_EQ(std::string(sentence.data()), step.sentence) << "step " << number;
        ++number;
    }
}

// A game read back: "Game resumed." and the whole state, its rows those
// the caller put into the narration; the end, once more, at the next key.
TEST(Narrate, TellsAResumedGameWithItsWholeState) {
    Narration narration{};
    // Set so that the kPlay below proves that resuming clears it: if it stayed true, that key
    // would be met with silence.
    narration.told_over = true;
    // The rows must agree with the state: Won(9) is a win in 10 - 9 = 1 row, so one row is stored,
    // with its 4 black and 0 white.
    narration.rows.count = 1;
    narration.rows.guesses[0] = kSecret;
    narration.rows.counts[0] = {4, 0};
    Sentence sentence;
    Narrate(EnglishPhrasebook(), Won(9), Won(9), {NarratedInput::kResumed}, narration, sentence);
    EXPECT_EQ(std::string(sentence.data()),
              "Game resumed. Chosen colour: yellow. You win in 1 row."
              " Row 1: red, green, blue, yellow. 4 black.");
    Narrate(EnglishPhrasebook(), Won(9), Won(9), kPlay, narration, sentence);
    EXPECT_EQ(std::string(sentence.data()), "The game is over. Press n for a new game.");

    // An unfinished game with no stored rows: the row being composed is told and nothing follows
    // it.
    Narration playing{};
    Narrate(EnglishPhrasebook(), Composing(10, 2, {0, 0, 3, 0}), Composing(10, 2, {0, 0, 3, 0}),
            {NarratedInput::kResumed}, playing, sentence);
    EXPECT_EQ(std::string(sentence.data()),
              "Game resumed. Chosen colour: white. Row 1, now: empty, empty, red, empty.");
}

// Ten scored rows said again fit, cut short at worst, and stay
// zero-terminated within the sentence.
TEST(Narrate, TheLongestStateFitsItsSentence) {
    Narration narration{};
    // Magenta is the longest of the English colour names, and four of them in each row make the
    // state as long as the pegs can. The last pass goes from row 1 to row 0, which loses the game.
    for (Sint32 row = kFirstRow; row >= 1; --row) {
        Sentence sentence;
        Narrate(EnglishPhrasebook(), Composing(row, 8, {8, 8, 8, 8}), Composing(row - 1, 8, {}),
                {NarratedInput::kSubmit}, narration, sentence);
    }
    // Stops here if any row was not kept, since a shorter state would say nothing about the
    // longest one.
    ASSERT_EQ(narration.rows.count, kFirstRow);
    Sentence sentence;
    sentence.fill('#');
    Narrate(EnglishPhrasebook(), Composing(0, 8, {}), Composing(0, 8, {}), {NarratedInput::kTellAgain}, narration,
            sentence);
    const std::string said(sentence.data());
    // A length below the buffer's size means that the ending zero lies inside it.
    EXPECT_LT(said.size(), sentence.size());
    // Rows are told from the first to the last, so finding the tenth whole shows that the nine
    // before it left enough room.
    EXPECT_NE(said.find("Row 10: magenta, magenta, magenta, magenta. 0 black, 0 white."),
              std::string::npos)
        << said;
}
