// The options the game understands before it starts: --help, --version,
// --letters, --speak and --scale N. With no argument the game just starts.
#ifndef ZORVIK_GAME_COMMAND_LINE_H
#define ZORVIK_GAME_COMMAND_LINE_H

#include <cstdio>

// The whole numbers --scale takes: how many screen pixels a side each
// game pixel covers.
inline constexpr int kSmallestScale = 1;
inline constexpr int kLargestScale = 4;

// Whether the game should start, and how, and else the status to exit
// with.
struct CommandLineOutcome {
    bool start_game;
    int exit_status;       // meaningful only when start_game is false
    bool letters = false;  // --letters: the pegs carry their key letters
    bool speak = false;    // --speak: every move said through the speech service
    int scale = 0;         // --scale N: N; 0 when not given (the desktop's own)
};

// Exit status for a command line the game does not understand.
inline constexpr int kUsageErrorStatus = 2;

// Reads argv[1] to argv[argc - 1] (argv[0] is not read) and answers on
// out and error, which the caller owns:
// - no argument: writes nothing; the game starts;
// - "--letters", "--speak" and "--scale N" (or "--scale=N"), each at
//   most once, in any order: writes nothing; the game starts with
//   letters, speaking, at scale N (a whole number from kSmallestScale to
//   kLargestScale);
// - "--help" alone: the usage and the controls on out; exit status 0;
// - "--version" alone: "Zorvik Mind <version>" and a line end on out;
//   exit status 0;
// - a --scale with no value or another value: one line on error saying
//   what it takes; exit status kUsageErrorStatus;
// - anything else: one line on error naming the first argument that is
//   not understood and pointing at --help; exit status kUsageErrorStatus.
// Touches neither SDL nor the display, so it runs before SDL_Init.
CommandLineOutcome ReadCommandLine(int argc, const char* const* argv, std::FILE* out,
                                   std::FILE* error);

#endif
