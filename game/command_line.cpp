#include "command_line.h"

#include <cstring>

namespace {

constexpr const char* kProgramName = "zorvik";
constexpr const char* kGameName = "Zorvik Mind";
constexpr const char* kHelpOption = "--help";
constexpr const char* kVersionOption = "--version";
constexpr const char* kLettersOption = "--letters";

// The keys match controls.h; the manual page and the README say the same.
constexpr const char* kUsage =
    "Usage: zorvik [--help | --version | --letters]\n"
    "Break the hidden code of four coloured pegs in ten rows.\n"
    "\n"
    "Controls:\n"
    "  a z s x d c f v  choose a colour: black, white, red, green, yellow, blue,\n"
    "                   cyan, magenta (or click a palette cell)\n"
    "  1 2 3 4          put the chosen colour into slot 1 to 4 of the current row\n"
    "                   (or click the slot)\n"
    "  Return           submit a full row (or click Make Guess)\n"
    "  n                start a new game (or click New Game)\n"
    "  Escape           quit (or close the window)\n"
    "\n"
    "Options:\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "  --letters        play with each colour's key letter on its pegs, in the\n"
    "                   frame of the chosen colour and on the revealed code\n";

bool Is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

CommandLineOutcome Exit(int status) { return {false, status}; }

CommandLineOutcome RejectArgument(const char* argument, std::FILE* error) {
    std::fprintf(error, "%s: unexpected argument '%s'; try '%s %s'\n", kProgramName, argument,
                 kProgramName, kHelpOption);
    return Exit(kUsageErrorStatus);
}

}  // namespace

CommandLineOutcome ReadCommandLine(int argc, const char* const* argv, std::FILE* out,
                                   std::FILE* error) {
    if (argc <= 1) {
        return {true, 0};
    }
    const char* option = argv[1];
    const bool known =
        Is(option, kHelpOption) || Is(option, kVersionOption) || Is(option, kLettersOption);
    if (!known) {
        return RejectArgument(option, error);
    }
    if (argc > 2) {
        return RejectArgument(argv[2], error);
    }
    if (Is(option, kLettersOption)) {
        return {true, 0, true};
    }
    if (Is(option, kHelpOption)) {
        std::fputs(kUsage, out);
    } else {
        std::fprintf(out, "%s %s\n", kGameName, ZORVIK_VERSION);
    }
    return Exit(0);
}
