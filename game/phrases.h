// The narration's messages: each one a whole sentence (or a list) with
// printf placeholders, named by a Phrase, with its English text and, in
// a Phrasebook, the player's language's. The English texts are the
// gettext message ids of the zorvik domain (po/zorvik.pot is made from
// phrases.cpp by xgettext); a platform fills a Phrasebook once at start
// with what its catalog holds (ChoosePhrasebook in platform.h).
// No SDL call, no allocation, no output.
#ifndef ZORVIK_GAME_PHRASES_H
#define ZORVIK_GAME_PHRASES_H

#include <array>
#include <cstddef>

#include "game.h"

enum class Phrase {
    kNewGame,         // "New game: ten rows to find four pegs of eight colours."
    kGameOver,        // "The game is over. Press n for a new game."
    kBlack,           // the colours' names in a list: "black" to "magenta", PegColour order
    kWhite,
    kRed,
    kGreen,
    kYellow,
    kBlue,
    kCyan,
    kMagenta,
    kEmpty,           // an empty slot in a list: "empty"
    kBlackChosen,     // a colour just chosen, a sentence: "Black." to "Magenta."
    kWhiteChosen,
    kRedChosen,
    kGreenChosen,
    kYellowChosen,
    kBlueChosen,
    kCyanChosen,
    kMagentaChosen,
    kFourPegs,        // "%s, %s, %s, %s": a row's four pegs, left to right
    kScoredRow,       // "Row %d: %s." (the row's number, its pegs)
    kMarkers,         // "%d black, %d white." (the markers of a row that did not win)
    kAllBlack,        // "%d black." (the markers of the winning row)
    kRowsLeft,        // "%d row left." / "%d rows left." by the count
    kYouWin,          // "You win in %d row." / "You win in %d rows." by the count
    kYouLose,         // "You lose. The code was %s." (the code's pegs)
    kSlotPlaced,      // "Slot %d, %s." (the slot's number, the colour's name)
    kEmptySlots,      // "Slot %s is empty." / "Slots %s are empty." by the count of slots
    kTwoSlots,        // "%d, %d": the numbers of the empty slots, two to four of them
    kThreeSlots,
    kFourSlots,
    kChosenColour,    // "Chosen colour: %s."
    kCurrentRow,      // "Row %d, now: %s." (the row's number, its pegs)
    kGameResumed,     // "Game resumed." (the page opened on the game it kept)
};
inline constexpr int kPhraseCount = static_cast<int>(Phrase::kGameResumed) + 1;

// The largest count a message is said with: the rows of a game.
inline constexpr int kLargestCount = kFirstRow;

// One message as gettext knows it: its key, which is its context (what
// tells messages of the same English apart, and says what the message
// is to translators), EOT and its English text; the English text; and,
// for a message said with a count, the English text for counts other
// than one (null for the others).
struct PhraseSource {
    const char* key;
    const char* english;
    const char* english_plural;
};

// Phrase phrase's source.
const PhraseSource& SourceOf(Phrase phrase);

// Room for a BCP 47 language tag such as "pt-BR", with its zero.
inline constexpr std::size_t kLanguageTagCapacity = 16;

// The texts the narration says, in one language: for each Phrase, its
// text for each count from 0 to kLargestCount (the same text at every
// count for a message said without one), and that language's tag. The
// texts are not owned: they are the English ones or lie in the catalog
// the platform read, which lives as long as the process.
struct Phrasebook {
    std::array<std::array<const char*, kLargestCount + 1>, kPhraseCount> texts{};
    std::array<char, kLanguageTagCapacity> language{};
};

// The English phrasebook, language "en".
const Phrasebook& EnglishPhrasebook();

// Phrase phrase's text in book for count (cut into 0 to kLargestCount).
const char* PhraseText(const Phrasebook& book, Phrase phrase, int count = 1);

// What a platform's catalog holds for a message at a count: the text, or
// null when it has none. data is what FillPhrasebook was handed.
using PhraseLookup = const char* (*)(const PhraseSource& source, int count, void* data);

// Fills book with the English texts, each replaced by what lookup finds
// for it at each count where that text takes the same placeholders as
// the English one (a catalog that has been spoilt never hands printf a
// wrong argument), and book's language with language (cut short to fit;
// "en" when null or empty).
void FillPhrasebook(Phrasebook& book, const char* language, PhraseLookup lookup, void* data);

// Whether format takes the same printf arguments as english: the same
// conversions, %d and %s only, numbered (%2$s) or in order.
bool SameArguments(const char* english, const char* format);

#endif
