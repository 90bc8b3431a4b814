/*
 * Turns the program's arguments into a CommandLineOutcome: either start the game with the chosen
 * options, or stop with an exit status. ReadCommandLine looks at the first argument alone to
 * decide between printing an answer on out and handing the whole line to ReadGameOptions. That
 * loop fills the outcome option by option and stops at the first argument it cannot use, writing
 * one message to error. Nothing here ends the process, so acting on the status is left to the
 * caller.
 */
#include "command_line.h"

#include <cstring>

namespace {

constexpr const char* kProgramName = "zorvik";
constexpr const char* kGameName = "Zorvik Mind";
constexpr const char* kHelpOption = "--help";
constexpr const char* kVersionOption = "--version";
constexpr const char* kLettersOption = "--letters";
constexpr const char* kSpeakOption = "--speak";
constexpr const char* kScaleOption = "--scale";
constexpr const char* kScaleWithValue = "--scale=";

// The keys match controls.h; the manual page and the README say the same.
constexpr const char* kUsage =
    "Usage: zorvik [--help | --version | [--letters] [--speak] [--scale N]]\n"
    "Break the hidden code of four coloured pegs in ten rows.\n"
    "\n"
    "Controls:\n"
    "  a z s x d c f v  choose a colour: black, white, red, green, yellow, blue,\n"
    "                   cyan, magenta (or click a palette cell)\n"
    "  1 2 3 4          put the chosen colour into slot 1 to 4 of the current row\n"
    "                   (or click the slot)\n"
    "  Return           submit a full row (or click Make Guess)\n"
    "  n                start a new game (or click New Game)\n"
    "  r                say the chosen colour, the current row and every scored\n"
    "                   row again (with --speak, or a screen reader in the page)\n"
    "  Escape           quit (or close the window)\n"
    "\n"
    "Options:\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "  --letters        play with each colour's key letter on its pegs, in the\n"
    "                   frame of the chosen colour and on the revealed code\n"
    "  --speak          say every move and score aloud through the desktop's\n"
    "                   speech service (speech-dispatcher)\n"
    "  --scale N        show each pixel of the 480 by 480 board as N by N pixels\n"
    "                   of the screen, N from 1 to 4 (by default the desktop's\n"
    "                   scale, from its Xft.dpi or its Wayland output)\n";

bool Is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

// The false marks an outcome that must not start the game; a successful --help and a usage error
// differ only in status.
CommandLineOutcome Exit(int status) { return {false, status}; }

CommandLineOutcome RejectArgument(const char* argument, std::FILE* error) {
    std::fprintf(error, "%s: unexpected argument '%s'; try '%s %s'\n", kProgramName, argument,
                 kProgramName, kHelpOption);
    return Exit(kUsageErrorStatus);
}

// value is null when --scale ended the command line.
CommandLineOutcome RejectScale(const char* value, std::FILE* error) {
    std::fprintf(error, "%s: %s takes a whole number from %d to %d", kProgramName, kScaleOption,
                 kSmallestScale, kLargestScale);
    // A null value must not reach %s, so the "not" part is left out when there was nothing to
    // quote.
    if (value != nullptr) {
        std::fprintf(error, ", not '%s'", value);
    }
    std::fprintf(error, "; try '%s %s'\n", kProgramName, kHelpOption);
    return Exit(kUsageErrorStatus);
}

// The scale value names, or 0 when it is not one digit in range: "02",
// "2.0" and " 2" are refused, as a player who typed them meant something
// else.
int ScaleFrom(const char* value) {
    // value[1] is read only after value[0] proved to be a digit, so an empty value is refused
    // without reading past its NUL. "3" gives 3, while "12" fails on its second character and
    // becomes 0.
    const bool one_digit = value[0] >= '0' && value[0] <= '9' && value[1] == '\0';
    const int scale = one_digit ? value[0] - '0' : 0;
    return scale >= kSmallestScale && scale <= kLargestScale ? scale : 0;
}

// Reads the options that start the game: --letters, --speak and --scale,
// each at most once.
CommandLineOutcome ReadGameOptions(int argc, const char* const* argv, std::FILE* error) {
    CommandLineOutcome outcome{true, 0};
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        // A repeated --letters or --speak fails its own test here, is no scale option either, and
        // so ends in RejectArgument.
        if (Is(argument, kLettersOption) && !outcome.letters) {
            outcome.letters = true;
            continue;
        }
        if (Is(argument, kSpeakOption) && !outcome.speak) {
            outcome.speak = true;
            continue;
        }
        // The prefix includes the equals sign: "--scale=3" leaves "3" as the value, and a bare
        // "--scale=" leaves an empty one, which ScaleFrom refuses.
        const bool joined =
            std::strncmp(argument, kScaleWithValue, std::strlen(kScaleWithValue)) == 0;
        // A nonzero scale means one was already accepted, so in "--scale 2 --scale 3" the second
        // --scale is reported as unexpected.
        if ((!Is(argument, kScaleOption) && !joined) || outcome.scale != 0) {
            return RejectArgument(argument, error);
        }
        // The separate form consumes the next argument whatever it looks like: "--scale --letters"
        // is refused with "--letters" quoted as the bad value. The extra increment keeps the loop
        // from reading that value again as an option.
        const char* value = joined ? argument + std::strlen(kScaleWithValue)
                                   : (index + 1 < argc ? argv[++index] : nullptr);
        outcome.scale = value == nullptr ? 0 : ScaleFrom(value);
        if (outcome.scale == 0) {
            return RejectScale(value, error);
        }
    }
    // scale is still 0 here when no --scale was given, which tells the caller that the player
    // chose none.
    return outcome;
}

}  // namespace

CommandLineOutcome ReadCommandLine(int argc, const char* const* argv, std::FILE* out,
                                   std::FILE* error) {
    // After a game option, --help and --version are not recognised: "--letters --help" goes to
    // ReadGameOptions, which rejects "--help".
    const bool answers = argc > 1 && (Is(argv[1], kHelpOption) || Is(argv[1], kVersionOption));
    if (!answers) {
        return ReadGameOptions(argc, argv, error);
    }
    // Checked before printing, so "--help --version" writes nothing to out and returns the usage
    // error for "--version".
    if (argc > 2) {
        return RejectArgument(argv[2], error);
    }
    if (Is(argv[1], kHelpOption)) {
        std::fputs(kUsage, out);
    } else {
        std::fprintf(out, "%s %s\n", kGameName, ZORVIK_VERSION);
    }
    return Exit(0);
}
