// The game told in words, for a player who cannot see the board: one
// short sentence, in the language of the Phrasebook it is handed, for
// each event that changes the game, made from the rules' records before
// and after the event, never from the screen.
// Pure functions: no SDL call, no painting, no allocation, no output.
#ifndef ZORVIK_GAME_NARRATION_H
#define ZORVIK_GAME_NARRATION_H

#include <array>
#include <cstddef>

#include "game.h"
#include "phrases.h"
#include "scoring.h"

// Room for the longest sentence, the whole state of a game of ten scored
// rows told again, with its terminating zero, in UTF-8 in any language
// (in Russian, two bytes a letter, about 1,600 bytes).
inline constexpr std::size_t kSentenceCapacity = 4096;
using Sentence = std::array<char, kSentenceCapacity>;

// What the event was, as far as the board cannot tell: the loop fills it
// in from the event's type and the keys and buttons it worked.
enum class NarratedInput {
    kNothing,    // pointer motion, a click on nothing, activation, anything ignored
    kPlay,       // a key, or a click on a palette cell or slot: choosing, placing
    kSubmit,     // Return, or a click on Make Guess (with or without other keys)
    kNewGame,    // n or the New Game button, once the new game has started
    kTellAgain,  // the key that says the whole state again
    kResumed,    // the page opened on the game it kept (its rows in the narration)
};

struct NarratedEvent {
    NarratedInput input = NarratedInput::kNothing;
    // Slot keys held (1 to 4 at indexes 0 to 3): with Return, they placed
    // the chosen colour just before the row was scored and cleared.
    std::array<bool, kPegsPerRow> slot_keys{};
};

// The rows scored so far in this game, oldest first, with their markers:
// what the board shows beside them. The caller owns it and keeps it with
// the game state.
struct ScoredRows {
    std::array<PegRow, kFirstRow> guesses{};
    std::array<PegCounts, kFirstRow> counts{};
    Sint32 count = 0;  // 0 to kFirstRow
};

// What the narration remembers between events, beside the game state:
// the scored rows and whether the player has been told, since the game
// ended, that it is over. Owned by the caller, one for the whole run.
struct Narration {
    ScoredRows rows;
    bool told_over = false;
};

// Brings narration up to date with the event that turned before into
// after (a new game, a scored row) and writes its sentence, made of
// book's texts, into sentence, cut short at a whole UTF-8 character
// cut short rather than overflowing, always zero-terminated. Writes an
// empty sentence when the event changed nothing a listener needs to hear:
// motion, clicks on nothing, a colour chosen again, a peg put where the
// same colour stands, and inputs after the end once the player has been
// told the game is over. Reads book, before, after and event only.
void Narrate(const Phrasebook& book, const GameState& before, const GameState& after,
             const NarratedEvent& event, Narration& narration, Sentence& sentence);

// The name of PegColour colour (1 to 8) in book's language as it stands
// in a list ("red" in English), "empty" for 0.
const char* ColourName(const Phrasebook& book, PegColour colour);

#endif
