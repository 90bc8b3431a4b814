/*
 * Turns a game into one line of text and back. Writing appends field after field through a
 * TextWriter, while reading moves a TextReader over the same fields in the same order. Decoding
 * first gathers raw fields in a ReadFields, then scores the rows, asks RulesReach whether play
 * could have led there, and only then builds the GameState. That order matters: RulesReach needs
 * the scores, and StateOf relies on its answer.
 */
#include "saved_game.h"

#include <cstring>
#include <string_view>

#include "scoring.h"

namespace {

constexpr std::string_view kVersionTag = "zorvik1:";
constexpr char kFieldEnd = ':';
constexpr char kRowEnd = ',';
constexpr std::string_view kPlaying = "playing";
constexpr std::string_view kWon = "won";
constexpr std::string_view kLost = "lost";

// ---- Writing ----

struct TextWriter {
    SavedGameText& text;
    std::size_t length;
};

// Keeps the text zero-terminated after every character. One byte stays reserved for the zero, so a
// character that would need it is dropped.
void Put(TextWriter& writer, char character) {
    if (writer.length + 1 < writer.text.size()) {
        writer.text[writer.length++] = character;
        writer.text[writer.length] = '\0';
    }
}

void Put(TextWriter& writer, std::string_view characters) {
    for (char character : characters) {
        Put(writer, character);
    }
}

void PutPeg(TextWriter& writer, PegColour peg) { Put(writer, static_cast<char>('0' + peg)); }

void PutPegs(TextWriter& writer, const PegRow& pegs) {
    for (PegColour peg : pegs) {
        PutPeg(writer, peg);
    }
}

// won is tested first because GameIsOver holds for a lost game too.
std::string_view EndingWord(const GameState& state) {
    if (state.won == 1) {
        return kWon;
    }
    return GameIsOver(state) ? kLost : kPlaying;
}

// ---- Reading ----

// Plain bytes, compared with memcmp: string_view's comparisons may throw,
// which would bring exceptions into the page's WebAssembly.
struct TextReader {
    const char* at;
    std::size_t left;
};

// The caller must have checked that count is at most left, which is unsigned and would wrap.
void Skip(TextReader& reader, std::size_t count) {
    reader.at += count;
    reader.left -= count;
}

// The length is compared before the bytes, so memcmp stays inside the text. A failed match leaves
// the reader where it was, which lets TakeScoredRows try a separator and carry on.
bool Take(TextReader& reader, std::string_view expected) {
    if (reader.left < expected.size() ||
        std::memcmp(reader.at, expected.data(), expected.size()) != 0) {
        return false;
    }
    Skip(reader, expected.size());
    return true;
}

bool Take(TextReader& reader, char expected) {
    return Take(reader, std::string_view(&expected, 1));
}

// Whether the rest is exactly word.
bool RestIs(const TextReader& reader, std::string_view word) {
    return reader.left == word.size() && std::memcmp(reader.at, word.data(), word.size()) == 0;
}

// Four digits, each from lowest to kColourCount.
bool TakePegs(TextReader& reader, PegColour lowest, PegRow& pegs) {
    if (reader.left < pegs.size()) {
        return false;
    }
    for (std::size_t index = 0; index < pegs.size(); ++index) {
        const PegColour peg = reader.at[index] - '0';
        // This also refuses characters that are not digits: 'a' gives 49, beyond the 8 colours,
        // just as '9' gives 9.
        if (peg < lowest || peg > kColourCount) {
            return false;
        }
        pegs[index] = peg;
    }
    Skip(reader, pegs.size());
    return true;
}

bool TakeColour(TextReader& reader, PegColour& colour) {
    if (reader.left == 0) {
        return false;
    }
    colour = reader.at[0] - '0';
    Skip(reader, 1);
    return colour >= 1 && colour <= kColourCount;
}

// Up to kFirstRow rows of four pegs 1 to 8, parted by ',', then ':'.
bool TakeScoredRows(TextReader& reader, std::array<PegRow, kFirstRow>& guesses, Sint32& count) {
    count = 0;
    // An immediate ':' means no row has been scored, as in "0100::playing".
    if (Take(reader, kFieldEnd)) {
        return true;
    }
    do {
        // The count is checked before it indexes guesses, so an eleventh row is refused without a
        // write past the array. Each ',' must be followed by a full row, so a trailing one fails.
        if (count == kFirstRow || !TakePegs(reader, 1, guesses[count])) {
            return false;
        }
        ++count;
    } while (Take(reader, kRowEnd));
    return Take(reader, kFieldEnd);
}

enum class Ending { kPlaying, kWon, kLost };

// Comparing the whole rest makes this the last field: "won" followed by even one more byte is
// refused.
bool TakeEnding(const TextReader& reader, Ending& ending) {
    if (RestIs(reader, kPlaying)) {
        ending = Ending::kPlaying;
    } else if (RestIs(reader, kWon)) {
        ending = Ending::kWon;
    } else if (RestIs(reader, kLost)) {
        ending = Ending::kLost;
    } else {
        return false;
    }
    return true;
}

// Every field as written, before the rules are asked about them.
struct ReadFields {
    PegRow secret{};
    PegColour colour = kEmptySlot;
    PegRow current{};
    std::array<PegRow, kFirstRow> guesses{};
    Sint32 count = 0;
    Ending ending = Ending::kPlaying;
};

// The && chain runs left to right and stops at the first failure, so each field is read from where
// the one before it ended. On failure, fields may be partly filled.
bool TakeFields(TextReader& reader, ReadFields& fields) {
    return Take(reader, kVersionTag) && TakePegs(reader, 1, fields.secret) &&
           Take(reader, kFieldEnd) && TakeColour(reader, fields.colour) &&
           Take(reader, kFieldEnd) && TakePegs(reader, kEmptySlot, fields.current) &&
           Take(reader, kFieldEnd) && TakeScoredRows(reader, fields.guesses, fields.count) &&
           TakeEnding(reader, fields.ending);
}

// Whether the rules reach the ending after these rows: play stops at the
// first four exact pegs or after the tenth row, and an ended game's
// current row is cleared (a win keeps its row among the scored ones).
bool RulesReach(const ReadFields& fields, const ScoredRows& rows) {
    // The last row is left out, as it alone may win. Writing index + 1 < count also copes with no
    // rows at all.
    for (Sint32 index = 0; index + 1 < rows.count; ++index) {
        if (rows.counts[index].exact == kPegsPerRow) {
            return false;
        }
    }
    const bool last_wins = rows.count > 0 && rows.counts[rows.count - 1].exact == kPegsPerRow;
    const bool current_empty = fields.current == PegRow{};
    switch (fields.ending) {
        case Ending::kPlaying:
            return !last_wins && rows.count < kFirstRow;
        case Ending::kWon:
            return last_wins && current_empty;
        case Ending::kLost:
            return !last_wins && rows.count == kFirstRow && current_empty;
    }
    return false;
}

ScoredRows ScoreRows(const ReadFields& fields) {
    ScoredRows rows;
    rows.count = fields.count;
    for (Sint32 index = 0; index < fields.count; ++index) {
        // Fresh flags for each row, because PairPegs skips pegs already marked and would count too
        // few.
        PegRow secret_flags{};
        PegRow guess_flags{};
        rows.guesses[index] = fields.guesses[index];
        rows.counts[index] =
            PairPegs(fields.secret, secret_flags, fields.guesses[index], guess_flags);
    }
    return rows;
}

GameState StateOf(const ReadFields& fields, const ScoredRows& rows) {
    GameState state{};
    state.secret = fields.secret;
    // Two scored rows give row 8, the next to fill; a lost game ends at 0.
    state.row = kFirstRow - rows.count;
    state.selected_colour = fields.colour;
    state.guess = fields.current;
    if (fields.ending == Ending::kWon) {
        state.won = 1;
        // RulesReach has accepted the win, so there is at least one row and the index is valid.
        state.guess = rows.guesses[rows.count - 1];
        // Called for the flags it sets; the counts are already in rows.
        PairPegs(state.secret, state.secret_matched, state.guess, state.guess_matched);
    }
    return state;
}

}  // namespace

void EncodeSavedGame(const GameState& state, const ScoredRows& rows, SavedGameText& text) {
    TextWriter writer{text, 0};
    text[0] = '\0';
    Put(writer, kVersionTag);
    PutPegs(writer, state.secret);
    Put(writer, kFieldEnd);
    PutPeg(writer, state.selected_colour);
    Put(writer, kFieldEnd);
    // A won game's guess still holds the winning row, which is written among the scored rows, so
    // zeros stand here for either ending.
    PutPegs(writer, GameIsOver(state) ? PegRow{} : state.guess);
    Put(writer, kFieldEnd);
    for (Sint32 index = 0; index < rows.count; ++index) {
        if (index > 0) {
            Put(writer, kRowEnd);
        }
        PutPegs(writer, rows.guesses[index]);
    }
    Put(writer, kFieldEnd);
    Put(writer, EndingWord(state));
}

bool DecodeSavedGame(const char* text, std::size_t length, GameState& state, ScoredRows& rows) {
    if (length >= kSavedGameCapacity) {
        return false;
    }
    TextReader reader{text, length};
    ReadFields fields;
    if (!TakeFields(reader, fields)) {
        return false;
    }
    const ScoredRows scored = ScoreRows(fields);
    if (!RulesReach(fields, scored)) {
        return false;
    }
    // Nothing is assigned to the caller's objects until every check has passed.
    rows = scored;
    state = StateOf(fields, scored);
    return true;
}
