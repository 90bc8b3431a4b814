#include "narration.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr std::array<const char*, kColourCount> kColourNames{"black",  "white", "red",  "green",
                                                             "yellow", "blue",  "cyan", "magenta"};
constexpr const char* kEmptyName = "empty";
constexpr const char* kNewGameSentence = "New game: ten rows to find four pegs of eight colours.";
constexpr const char* kGameOverSentence = "The game is over. Press n for a new game.";
constexpr const char* kResumedSentence = "Game resumed.";

// Appends to a sentence, cutting it short at its capacity; the sentence
// stays zero-terminated after every call.
struct SentenceWriter {
    Sentence& sentence;
    std::size_t length;
};

SentenceWriter StartSentence(Sentence& sentence) {
    sentence[0] = '\0';
    return {sentence, 0};
}

__attribute__((format(printf, 2, 3))) void Append(SentenceWriter& writer, const char* format, ...) {
    const std::size_t room = writer.sentence.size() - writer.length;
    std::va_list arguments;
    va_start(arguments, format);
    const int written =
        std::vsnprintf(writer.sentence.data() + writer.length, room, format, arguments);
    va_end(arguments);
    if (written > 0) {
        writer.length += static_cast<std::size_t>(written) < room ? written : room - 1;
    }
}

// A space before each sentence but the first.
const char* Gap(const SentenceWriter& writer) { return writer.length == 0 ? "" : " "; }

void AppendText(SentenceWriter& writer, const char* text) { Append(writer, "%s", text); }

// "s" after a count other than one.
const char* Plural(int count) { return count == 1 ? "" : "s"; }

// The player's count of a board row: the first guess (row 10) is row 1.
int PlayerRowNumber(Sint32 row) { return kFirstRow + 1 - row; }

// "red, green, blue, yellow"
void AppendPegs(SentenceWriter& writer, const PegRow& pegs) {
    for (int index = 0; index < kPegsPerRow; ++index) {
        Append(writer, index == 0 ? "%s" : ", %s", ColourName(pegs[index]));
    }
}

// "Row 3: red, green, blue, yellow. 2 black, 1 white." (a win: "4 black.")
void AppendScoredRow(SentenceWriter& writer, int number, const PegRow& guess,
                     const PegCounts& counts) {
    Append(writer, "%sRow %d: ", Gap(writer), number);
    AppendPegs(writer, guess);
    Append(writer, ". %d black", counts.exact);
    if (counts.exact == kPegsPerRow) {
        AppendText(writer, ".");
        return;
    }
    Append(writer, ", %d white.", counts.colour);
}

// "You win in 3 rows." or "You lose. The code was ...", for a game over.
void AppendEnding(SentenceWriter& writer, const GameState& state) {
    if (state.won == 1) {
        const int rows_played = kFirstRow - state.row;
        Append(writer, " You win in %d row%s.", rows_played, Plural(rows_played));
        return;
    }
    AppendText(writer, " You lose. The code was ");
    AppendPegs(writer, state.secret);
    AppendText(writer, ".");
}

// The guess as it was scored: SubmitGuess clears it unless it won, and
// slot keys held with Return placed the chosen colour just before.
PegRow SubmittedGuess(const GameState& before, const GameState& after, const NarratedEvent& event) {
    if (after.won == 1) {
        return after.guess;
    }
    PegRow guess = before.guess;
    for (int index = 0; index < kPegsPerRow; ++index) {
        if (event.slot_keys[index]) {
            guess[index] = after.selected_colour;
        }
    }
    return guess;
}

void TellScoredRow(const GameState& before, const GameState& after, const NarratedEvent& event,
                   ScoredRows& rows, SentenceWriter& writer) {
    const PegRow guess = SubmittedGuess(before, after, event);
    PegRow secret_flags{};
    PegRow guess_flags{};
    const PegCounts counts = PairPegs(after.secret, secret_flags, guess, guess_flags);
    if (rows.count < kFirstRow) {
        rows.guesses[rows.count] = guess;
        rows.counts[rows.count] = counts;
        ++rows.count;
    }
    AppendScoredRow(writer, PlayerRowNumber(before.row), guess, counts);
    if (GameIsOver(after)) {
        AppendEnding(writer, after);
        return;
    }
    Append(writer, " %d row%s left.", after.row, Plural(after.row));
}

// "Slot 2, red." for each slot the event filled or changed.
void TellPlacedPegs(const GameState& before, const GameState& after, SentenceWriter& writer) {
    for (int index = 0; index < kPegsPerRow; ++index) {
        const PegColour peg = after.guess[index];
        if (peg != kEmptySlot && peg != before.guess[index]) {
            Append(writer, "%sSlot %d, %s.", Gap(writer), index + 1, ColourName(peg));
        }
    }
}

// "Slot 3 is empty." or "Slots 1, 3 are empty."
void TellEmptySlots(const GameState& state, SentenceWriter& writer) {
    int empty = 0;
    for (PegColour peg : state.guess) {
        empty += peg == kEmptySlot ? 1 : 0;
    }
    Append(writer, "%sSlot%s", Gap(writer), Plural(empty));
    int told = 0;
    for (int index = 0; index < kPegsPerRow; ++index) {
        if (state.guess[index] == kEmptySlot) {
            Append(writer, told == 0 ? " %d" : ", %d", index + 1);
            ++told;
        }
    }
    AppendText(writer, empty == 1 ? " is empty." : " are empty.");
}

// The chosen colour, the row being composed (or how the game ended) and
// every scored row with its markers.
void TellWholeState(const GameState& state, const ScoredRows& rows, SentenceWriter& writer) {
    Append(writer, "%sChosen colour: %s.", Gap(writer), ColourName(state.selected_colour));
    if (GameIsOver(state)) {
        AppendEnding(writer, state);
    } else {
        Append(writer, " Row %d, now: ", PlayerRowNumber(state.row));
        AppendPegs(writer, state.guess);
        AppendText(writer, ".");
    }
    for (int index = 0; index < rows.count; ++index) {
        AppendScoredRow(writer, index + 1, rows.guesses[index], rows.counts[index]);
    }
}

}  // namespace

const char* ColourName(PegColour colour) {
    return colour >= 1 && colour <= kColourCount ? kColourNames[colour - 1] : kEmptyName;
}

void Narrate(const GameState& before, const GameState& after, const NarratedEvent& event,
             Narration& narration, Sentence& sentence) {
    SentenceWriter writer = StartSentence(sentence);
    switch (event.input) {
        case NarratedInput::kNothing:
            return;
        case NarratedInput::kNewGame:
            narration = Narration{};
            AppendText(writer, kNewGameSentence);
            return;
        case NarratedInput::kTellAgain:
            TellWholeState(after, narration.rows, writer);
            return;
        case NarratedInput::kResumed:
            narration.told_over = false;
            AppendText(writer, kResumedSentence);
            TellWholeState(after, narration.rows, writer);
            return;
        case NarratedInput::kPlay:
        case NarratedInput::kSubmit:
            break;
    }
    if (GameIsOver(before)) {
        if (!narration.told_over) {
            narration.told_over = true;
            AppendText(writer, kGameOverSentence);
        }
        return;
    }
    if (after.row != before.row) {
        TellScoredRow(before, after, event, narration.rows, writer);
        return;
    }
    TellPlacedPegs(before, after, writer);
    if (event.input == NarratedInput::kSubmit) {
        TellEmptySlots(after, writer);
    } else if (writer.length == 0 && after.selected_colour != before.selected_colour) {
        Append(writer, "%s.", ColourName(after.selected_colour));
        writer.sentence[0] = static_cast<char>(std::toupper(writer.sentence[0]));
    }
}
