// The event loop: one event at a time, dispatched by type to the input
// handlers.
#ifndef ZORVIK_GAME_LOOP_H
#define ZORVIK_GAME_LOOP_H

#include "game.h"
#include "narration.h"
#include "peg_letters.h"
#include "platform.h"
#include "saved_game.h"

// Everything an event may touch; owned by the entry function.
struct Session {
    SDL_Surface* screen;
    ColourTable colours;
    GameState state;
    const char* board_path;
    PegLetters letters = PegLetters::kNone;  // kShown with --letters, for the whole run
    Voice voice{};                           // OpenVoice's, for the whole run
    Narration narration{};                   // the scored rows and what has been told
    const Phrasebook* phrases = &EnglishPhrasebook();  // the narration's language, owned by main
    SavedGameText kept{};  // the game as last handed to KeepGame
};

enum class EventResult {
    kWait,           // handled; wait for the next event
    kEscape,         // the player quit with Escape
    kBoardFailed,    // a new game's board picture did not load (message printed)
    kQuitRequested,  // the window's close request
};

// Starts a game with StartGame on the session's screen, board and state.
// With letters shown, then paints the selection indicator in the chosen
// colour (black, as the board picture has it) with its letter and
// updates the whole screen. Returns StartGame's result, 1 or 0. Says
// nothing: the caller tells of the new game.
Sint32 StartSessionGame(Session& session);

// Says that a new game has started (the first one, which main starts),
// through the session's voice, and forgets the last game's rows.
void TellNewGame(Session& session);

// Once, after the first game has started and the voice is open: when
// the platform kept a game (ReadKeptGame) that DecodeSavedGame accepts,
// makes it the session's game and its scored rows, paints it onto the
// board (PaintResumedGame, then DrawMenu for a game with a move in it),
// says "Game resumed." and the whole state, as the key that tells it
// again does, and returns true.
// Otherwise changes nothing, says nothing and returns false: the caller
// tells of the new game.
bool ResumeKeptGame(Session& session);

// Hands the session's game to KeepGame, encoded, when it differs from what
// was kept last (and so at the first call); otherwise does nothing.
void KeepChangedGame(Session& session);

// Handles one event: key-downs, pointer motion and button presses go to
// the input handlers (and a new game to StartGame), activation changes
// of the application are logged on standard output, everything else is
// ignored. Reads only the event's type and an activation's gain and state
// (and, for the narration, the keys held and the pointer, as the
// handlers do). When the game goes on, says what the event did (Narrate)
// through the session's voice, and keeps the game if the event changed
// it (KeepChangedGame); a game that ends the run is kept as it was.
EventResult HandleEvent(const SDL_Event& event, Session& session);

// Waits for events with WaitForEvent and handles them one at a time, in
// the order they came, until the player quits with Escape (returns 0) or
// a new game fails to load its board (returns -1). A close request, or
// SIGINT or SIGTERM as SDL turns them into one, prints "Quit requested,
// quitting." and ends the process with status 0; a failed wait prints
// "SDL_WaitEvent error: " with its reason and ends it with status 1.
int RunEventLoop(Session& session, const EventWait& wait);

#endif
