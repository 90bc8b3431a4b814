#include "phrases.h"

#include <algorithm>
#include <cstring>

// Marks a message for xgettext (po/CMakeLists.txt names these keywords):
// its context, its English text and, said with a count, its plural. The
// English text is the key's own tail, past the context and EOT, so that
// the program holds each text once.
#define N_(context, english) \
    PhraseSource{context "\004" english, &(context "\004" english)[sizeof(context)], nullptr}
#define NP_(context, english, plural) \
    PhraseSource{context "\004" english, &(context "\004" english)[sizeof(context)], plural}

namespace {

// In Phrase's order.
constexpr std::array<PhraseSource, kPhraseCount> kSources{
    N_("narration", "New game: ten rows to find four pegs of eight colours."),
    N_("narration", "The game is over. Press n for a new game."),
    // TRANSLATORS: a peg's colour, in a list of a row's pegs (kFourPegs)
    // and after "Slot %d," and "Chosen colour:".
    N_("colour", "black"),
    N_("colour", "white"),
    N_("colour", "red"),
    N_("colour", "green"),
    N_("colour", "yellow"),
    N_("colour", "blue"),
    N_("colour", "cyan"),
    N_("colour", "magenta"),
    // TRANSLATORS: a slot of the row being composed that holds no peg yet.
    N_("colour", "empty"),
    // TRANSLATORS: the whole sentence said when the player chooses a colour.
    N_("colour chosen", "Black."),
    N_("colour chosen", "White."),
    N_("colour chosen", "Red."),
    N_("colour chosen", "Green."),
    N_("colour chosen", "Yellow."),
    N_("colour chosen", "Blue."),
    N_("colour chosen", "Cyan."),
    N_("colour chosen", "Magenta."),
    // TRANSLATORS: a row's four colours, left to right.
    N_("list of four pegs", "%s, %s, %s, %s"),
    // TRANSLATORS: a row just scored: its number (1 is the first guess)
    // and its four colours.
    N_("narration", "Row %d: %s."),
    // TRANSLATORS: the markers of a scored row: the black ones (right
    // colour, right place), then the white ones (right colour elsewhere).
    N_("narration", "%d black, %d white."),
    // TRANSLATORS: the markers of the winning row: always four black.
    N_("narration", "%d black."),
    NP_("narration", "%d row left.", "%d rows left."),
    NP_("narration", "You win in %d row.", "You win in %d rows."),
    // TRANSLATORS: a lost game, with the hidden code's four colours.
    N_("narration", "You lose. The code was %s."),
    // TRANSLATORS: a peg just placed: the slot's number (1 to 4) and its colour.
    N_("narration", "Slot %d, %s."),
    // TRANSLATORS: a row submitted with slots still empty: the list of
    // their numbers (one number, or one of the lists of slot numbers).
    NP_("narration", "Slot %s is empty.", "Slots %s are empty."),
    N_("list of slot numbers", "%d, %d"),
    N_("list of slot numbers", "%d, %d, %d"),
    N_("list of slot numbers", "%d, %d, %d, %d"),
    N_("narration", "Chosen colour: %s."),
    // TRANSLATORS: the row being composed, said again on request: its
    // number and its four slots' colours (or "empty").
    N_("narration", "Row %d, now: %s."),
    // TRANSLATORS: said when the page opens on the game the player left,
    // before the whole state of it.
    N_("narration", "Game resumed."),
};

constexpr const char* kEnglishTag = "en";

// The conversion ('d' or 's') that takes each printf argument, by the
// argument's number; false for anything else, or a numbered conversion
// beside one in order.
constexpr int kMostArguments = 8;
struct Arguments {
    std::array<char, kMostArguments> types{};
    int count = 0;
};

bool ReadArguments(const char* format, Arguments& arguments) {
    bool numbered = false;
    bool in_order = false;
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') {
            continue;
        }
        ++c;
        if (*c == '%') {
            continue;
        }
        int number = 0;
        const char* digits = c;
        while (*c >= '0' && *c <= '9') {
            number = number * 10 + (*c - '0');
            ++c;
        }
        if (*c == '$' && c != digits) {
            numbered = true;
            ++c;
        } else {
            c = digits;
            in_order = true;
            number = arguments.count + 1;
        }
        if ((*c != 'd' && *c != 's') || number < 1 || number > kMostArguments ||
            (numbered && in_order)) {
            return false;
        }
        if (arguments.types[number - 1] != '\0' && arguments.types[number - 1] != *c) {
            return false;
        }
        arguments.types[number - 1] = *c;
        arguments.count = std::max(arguments.count, number);
    }
    return true;
}

Phrasebook MakeEnglish() {
    Phrasebook book;
    FillPhrasebook(book, kEnglishTag, nullptr, nullptr);
    return book;
}

}  // namespace

const PhraseSource& SourceOf(Phrase phrase) { return kSources[static_cast<int>(phrase)]; }

bool SameArguments(const char* english, const char* format) {
    Arguments expected;
    Arguments found;
    if (!ReadArguments(english, expected) || !ReadArguments(format, found)) {
        return false;
    }
    return expected.count == found.count && expected.types == found.types;
}

void FillPhrasebook(Phrasebook& book, const char* language, PhraseLookup lookup, void* data) {
    for (int phrase = 0; phrase < kPhraseCount; ++phrase) {
        const PhraseSource& source = kSources[phrase];
        for (int count = 0; count <= kLargestCount; ++count) {
            const char* english = count != 1 && source.english_plural != nullptr
                                      ? source.english_plural
                                      : source.english;
            const char* found = lookup != nullptr ? lookup(source, count, data) : nullptr;
            book.texts[phrase][count] =
                found != nullptr && SameArguments(english, found) ? found : english;
        }
    }
    const char* tag = language != nullptr && language[0] != '\0' ? language : kEnglishTag;
    book.language.fill('\0');
    std::strncpy(book.language.data(), tag, book.language.size() - 1);
}

const Phrasebook& EnglishPhrasebook() {
    static const Phrasebook english = MakeEnglish();
    return english;
}

const char* PhraseText(const Phrasebook& book, Phrase phrase, int count) {
    return book.texts[static_cast<int>(phrase)][std::clamp(count, 0, kLargestCount)];
}
