#include "narration.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Appends to a sentence, cutting it short at its capacity; the sentence
// stays zero-terminated after every call. The texts come from book.
struct SentenceWriter {
    const Phrasebook& book;
    Sentence& sentence;
    std::size_t length;
};

SentenceWriter StartSentence(const Phrasebook& book, Sentence& sentence) {
    sentence[0] = '\0';
    return {book, sentence, 0};
}

// The length of text's first length bytes without a character that the
// end cut in two.
std::size_t WholeCharacters(const char* text, std::size_t length) {
    constexpr unsigned char kContinuationMask = 0xC0;
    constexpr unsigned char kContinuation = 0x80;
    std::size_t lead = length;
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & kContinuationMask) ==
                           kContinuation) {
        --lead;
    }
    if (lead == 0) {
        return length;
    }
    const auto first = static_cast<unsigned char>(text[lead - 1]);
    const std::size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return length - (lead - 1) >= needed ? length : lead - 1;
}

// Writes format with its arguments at the sentence's end.
void AppendFormatted(SentenceWriter& writer, const char* format, std::va_list arguments) {
    const std::size_t room = writer.sentence.size() - writer.length;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int written =
        std::vsnprintf(writer.sentence.data() + writer.length, room, format, arguments);
#pragma GCC diagnostic pop
    if (written <= 0) {
        return;
    }
    if (static_cast<std::size_t>(written) < room) {
        writer.length += static_cast<std::size_t>(written);
        return;
    }
    writer.length = WholeCharacters(writer.sentence.data(), writer.sentence.size() - 1);
    writer.sentence[writer.length] = '\0';
}

// The phrase's text at count (the book's checked it takes the English
// one's arguments), written with the arguments after it.
void AppendPhrase(SentenceWriter& writer, Phrase phrase, int count, ...) {
    std::va_list arguments;
    va_start(arguments, count);
    AppendFormatted(writer, PhraseText(writer.book, phrase, count), arguments);
    va_end(arguments);
}

// A space between two sentences, before each but the first.
void AppendGap(SentenceWriter& writer) {
    if (writer.length > 0 && writer.length + 1 < writer.sentence.size()) {
        writer.sentence[writer.length++] = ' ';
        writer.sentence[writer.length] = '\0';
    }
}

// The player's count of a board row: the first guess (row 10) is row 1.
int PlayerRowNumber(Sint32 row) { return kFirstRow + 1 - row; }

Phrase NameOf(PegColour colour) {
    return colour >= 1 && colour <= kColourCount
               ? static_cast<Phrase>(static_cast<int>(Phrase::kBlack) + colour - 1)
               : Phrase::kEmpty;
}

const char* Name(const Phrasebook& book, PegColour colour) {
    return PhraseText(book, NameOf(colour));
}

// "red, green, blue, yellow", written into pegs, which the caller owns.
using PegList = std::array<char, kSentenceCapacity / 4>;
const char* ListPegs(const Phrasebook& book, const PegRow& row, PegList& pegs) {
    const char* format = PhraseText(book, Phrase::kFourPegs);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(pegs.data(), pegs.size(), format, Name(book, row[0]), Name(book, row[1]),
                  Name(book, row[2]), Name(book, row[3]));
#pragma GCC diagnostic pop
    return pegs.data();
}

// "Row 3: red, green, blue, yellow. 2 black, 1 white." (a win: "4 black.")
void AppendScoredRow(SentenceWriter& writer, int number, const PegRow& guess,
                     const PegCounts& counts) {
    PegList pegs;
    AppendGap(writer);
    AppendPhrase(writer, Phrase::kScoredRow, number, number, ListPegs(writer.book, guess, pegs));
    AppendGap(writer);
    if (counts.exact == kPegsPerRow) {
        AppendPhrase(writer, Phrase::kAllBlack, counts.exact, counts.exact);
        return;
    }
    AppendPhrase(writer, Phrase::kMarkers, counts.exact, counts.exact, counts.colour);
}

// "You win in 3 rows." or "You lose. The code was ...", for a game over.
void AppendEnding(SentenceWriter& writer, const GameState& state) {
    AppendGap(writer);
    if (state.won == 1) {
        const int rows_played = kFirstRow - state.row;
        AppendPhrase(writer, Phrase::kYouWin, rows_played, rows_played);
        return;
    }
    PegList pegs;
    AppendPhrase(writer, Phrase::kYouLose, 1, ListPegs(writer.book, state.secret, pegs));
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
    AppendGap(writer);
    AppendPhrase(writer, Phrase::kRowsLeft, after.row, after.row);
}

// "Slot 2, red." for each slot the event filled or changed.
void TellPlacedPegs(const GameState& before, const GameState& after, SentenceWriter& writer) {
    for (int index = 0; index < kPegsPerRow; ++index) {
        const PegColour peg = after.guess[index];
        if (peg != kEmptySlot && peg != before.guess[index]) {
            AppendGap(writer);
            AppendPhrase(writer, Phrase::kSlotPlaced, index + 1, index + 1,
                         Name(writer.book, peg));
        }
    }
}

// "Slot 3 is empty." or "Slots 1, 3 are empty."
void TellEmptySlots(const GameState& state, SentenceWriter& writer) {
    std::array<int, kPegsPerRow> empty{};
    int count = 0;
    for (int index = 0; index < kPegsPerRow; ++index) {
        if (state.guess[index] == kEmptySlot) {
            empty[count++] = index + 1;
        }
    }
    if (count == 0) {
        return;
    }
    // The list of two to four numbers is a message of its own, as its
    // separators are the language's.
    constexpr std::array<Phrase, kPegsPerRow> kLists{Phrase::kTwoSlots, Phrase::kTwoSlots,
                                                     Phrase::kThreeSlots, Phrase::kFourSlots};
    const char* list_format = count == 1 ? "%d" : PhraseText(writer.book, kLists[count - 1]);
    std::array<char, 64> numbers;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(numbers.data(), numbers.size(), list_format, empty[0], empty[1], empty[2],
                  empty[3]);
#pragma GCC diagnostic pop
    AppendGap(writer);
    AppendPhrase(writer, Phrase::kEmptySlots, count, numbers.data());
}

// The chosen colour, the row being composed (or how the game ended) and
// every scored row with its markers, after what the sentence holds.
void TellWholeState(const GameState& state, const ScoredRows& rows, SentenceWriter& writer) {
    AppendGap(writer);
    AppendPhrase(writer, Phrase::kChosenColour, 1, Name(writer.book, state.selected_colour));
    if (GameIsOver(state)) {
        AppendEnding(writer, state);
    } else {
        PegList pegs;
        const int number = PlayerRowNumber(state.row);
        AppendGap(writer);
        AppendPhrase(writer, Phrase::kCurrentRow, number, number,
                     ListPegs(writer.book, state.guess, pegs));
    }
    for (int index = 0; index < rows.count; ++index) {
        AppendScoredRow(writer, index + 1, rows.guesses[index], rows.counts[index]);
    }
}

// "Red." for a colour just chosen.
Phrase ChosenSentenceOf(PegColour colour) {
    return static_cast<Phrase>(static_cast<int>(Phrase::kBlackChosen) + colour - 1);
}

}  // namespace

const char* ColourName(const Phrasebook& book, PegColour colour) { return Name(book, colour); }

void Narrate(const Phrasebook& book, const GameState& before, const GameState& after,
             const NarratedEvent& event, Narration& narration, Sentence& sentence) {
    SentenceWriter writer = StartSentence(book, sentence);
    switch (event.input) {
        case NarratedInput::kNothing:
            return;
        case NarratedInput::kNewGame:
            narration = Narration{};
            AppendPhrase(writer, Phrase::kNewGame, 1);
            return;
        case NarratedInput::kTellAgain:
            TellWholeState(after, narration.rows, writer);
            return;
        case NarratedInput::kResumed:
            narration.told_over = false;
            AppendPhrase(writer, Phrase::kGameResumed, 1);
            TellWholeState(after, narration.rows, writer);
            return;
        case NarratedInput::kPlay:
        case NarratedInput::kSubmit:
            break;
    }
    if (GameIsOver(before)) {
        if (!narration.told_over) {
            narration.told_over = true;
            AppendPhrase(writer, Phrase::kGameOver, 1);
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
    } else if (writer.length == 0 && after.selected_colour != before.selected_colour &&
               after.selected_colour >= 1 && after.selected_colour <= kColourCount) {
        AppendPhrase(writer, ChosenSentenceOf(after.selected_colour), 1);
    }
}
