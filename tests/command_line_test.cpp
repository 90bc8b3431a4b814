// The options read before the game starts: what each command line
// writes, on which stream, and whether the game then starts.
#include "command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controls.h"

namespace {

// What one run of ReadCommandLine gave: its outcome and the full text of both streams, so that a
// test can also check that a stream stayed empty.
struct Answer {
    CommandLineOutcome outcome;
    std::string out;
    std::string error;
};

// Rewinds first, because writing left the position at the end, and closes the file afterwards,
// which also deletes it when it came from tmpfile. A file can therefore be read this way only
// once.
std::string Contents(std::FILE* file) {
    std::string text;
    std::rewind(file);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text += static_cast<char>(c);
    }
    std::fclose(file);
    return text;
}

// Runs ReadCommandLine on "zorvik" followed by arguments.
Answer Read(const std::vector<const char*>& arguments) {
    std::vector<const char*> argv{"zorvik"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(nullptr);  // as the system hands argv to main
    std::FILE* out = std::tmpfile();
    std::FILE* error = std::tmpfile();
    // The count leaves out the closing null: for "--scale 2" argv holds four entries and the count
    // passed is 3.
    const CommandLineOutcome outcome =
        ReadCommandLine(static_cast<int>(argv.size()) - 1, argv.data(), out, error);
    return {outcome, Contents(out), Contents(error)};
}

// The whole line expected for an argument that is not taken. The tests compare it exactly, quotes
// and newline included, so a change of wording must be made here too.
std::string Refusal(const std::string& argument) {
    return "zorvik: unexpected argument '" + argument + "'; try 'zorvik --help'\n";
}

TEST(CommandLine, NoArgumentLettersSpeechOrAScaleStartsTheGameSilently) {
    struct Start {
        std::vector<const char*> arguments;
        bool letters;
        int scale;  // 0: the desktop's
        // Has a default so that the rows without --speak can leave it out.
        bool speak = false;
    };
    // Both spellings of the scale and different orders of the options are listed, because neither
    // may change the outcome.
    const Start kStarts[] = {
        {{}, false, 0},
        {{"--letters"}, true, 0},
        {{"--scale", "1"}, false, 1},
        {{"--scale", "4"}, false, 4},
        {{"--scale=2"}, false, 2},
        {{"--letters", "--scale", "3"}, true, 3},
        {{"--scale=2", "--letters"}, true, 2},
        {{"--speak"}, false, 0, true},
        {{"--speak", "--letters"}, true, 0, true},
        {{"--scale", "2", "--speak"}, false, 2, true},
        {{"--letters", "--speak", "--scale=3"}, true, 3, true},
    };
    for (const Start& start : kStarts) {
        const Answer answer = Read(start.arguments);
        SCOPED_TRACE(testing::PrintToString(start.arguments));
        EXPECT_TRUE(answer.outcome.start_game);
        EXPECT_EQ(answer.outcome.letters, start.letters);
        EXPECT_EQ(answer.outcome.speak, start.speak);
        EXPECT_EQ(answer.outcome.scale, start.scale);
        EXPECT_EQ(answer.out, "");
        EXPECT_EQ(answer.error, "");
    }
}

TEST(CommandLine, VersionNamesTheGameAndItsVersion) {
    const Answer answer = Read({"--version"});
    EXPECT_FALSE(answer.outcome.start_game);
    EXPECT_EQ(answer.outcome.exit_status, 0);
    // Compared whole, so nothing may come before or after this one line.
    EXPECT_EQ(answer.out, std::string("Zorvik Mind ") + ZORVIK_VERSION + "\n");
    EXPECT_EQ(answer.error, "");
}

TEST(CommandLine, HelpGivesTheUsageAndTheControls) {
    const Answer answer = Read({"--help"});
    EXPECT_FALSE(answer.outcome.start_game);
    EXPECT_EQ(answer.outcome.exit_status, 0);
    EXPECT_EQ(answer.error, "");
    // Searching backwards from position 0 can match only at the very start, so this demands that
    // the usage line comes first.
    EXPECT_EQ(answer.out.rfind(
                  "Usage: zorvik [--help | --version | [--letters] [--speak] [--scale N]]\n", 0),
              0u)
        << answer.out;
    // The keys as the game reads them; letters and digits are their own
    // SDL key symbols.
    std::string colour_keys;
    // Built from the key table rather than written out, so that a key changed there but not in the
    // help text fails the test. The keys are joined by single spaces.
    for (SDLKey key : kColourKeys) {
        colour_keys += std::string(colour_keys.empty() ? "" : " ") + static_cast<char>(key);
    }
    std::string slot_keys;
    for (SDLKey key : kSlotKeys) {
        slot_keys += std::string(slot_keys.empty() ? "" : " ") + static_cast<char>(key);
    }
    // The leading newline ties each entry to the start of a line, and the inner spaces fix the
    // column where the explanation begins.
    const std::string lines[] = {
        "\n  " + colour_keys + "  choose a colour",
        "\n  " + slot_keys + "          put the chosen colour into slot 1 to 4",
        "\n  Return           submit a full row",
        std::string("\n  ") + static_cast<char>(kNewGameKey) + "                start a new game",
        "\n  Escape           quit",
        std::string("\n  ") + static_cast<char>(kTellAgainKey) +
            "                say the chosen colour, the current row and every scored",
        "\n  --help ",
        "\n  --version ",
        "\n  --letters        play with each colour's key letter on its pegs",
        "\n  --speak          say every move and score aloud through the desktop's",
        "\n  --scale N        show each pixel of the 480 by 480 board as N by N pixels",
    };
    // Each entry is looked for on its own, so their order in the help text is left open.
    for (const std::string& line : lines) {
        EXPECT_NE(answer.out.find(line), std::string::npos) << line << "\nin:\n" << answer.out;
    }
}

TEST(CommandLine, AnythingElseIsNamedOnStandardErrorWithStatusTwo) {
    struct Refused {
        std::vector<const char*> arguments;
        // The argument the error must quote, which is the first one that cannot be taken: "play
        // --help" names play, while "--help extra" names extra.
        const char* named;
    };
    // Repeating an option is refused even with the same value. A repeated "--scale 2" is named by
    // its option alone, but a repeated "--scale=3" is quoted whole, value included.
    const Refused kRefused[] = {
        {{"--verbose"}, "--verbose"},
        {{"-h"}, "-h"},
        {{"--HELP"}, "--HELP"},
        {{"--help=yes"}, "--help=yes"},
        {{""}, ""},
        {{"play", "--help"}, "play"},
        {{"--help", "extra"}, "extra"},
        {{"--version", "--help"}, "--help"},
        {{"--help", "--help"}, "--help"},
        // --help and --version stand alone, first or not at all.
        {{"--letters", "--help"}, "--help"},
        {{"--scale", "2", "--version"}, "--version"},
        {{"--version", "--letters"}, "--letters"},
        {{"--letters", "--letters"}, "--letters"},
        {{"--letter"}, "--letter"},
        {{"--letters=yes"}, "--letters=yes"},
        {{"--speak", "--speak"}, "--speak"},
        {{"--speak=yes"}, "--speak=yes"},
        {{"--speak", "--help"}, "--help"},
        {{"--scale", "2", "--scale", "2"}, "--scale"},
        {{"--scale=2", "--scale=3"}, "--scale=3"},
        {{"--scale", "2", "3"}, "3"},
        {{"-scale", "2"}, "-scale"},
    };
    for (const Refused& refused : kRefused) {
        const Answer answer = Read(refused.arguments);
        SCOPED_TRACE(refused.named);
        EXPECT_FALSE(answer.outcome.start_game);
        EXPECT_EQ(answer.outcome.exit_status, 2);
        EXPECT_EQ(answer.out, "");
        EXPECT_EQ(answer.error, Refusal(refused.named));
    }
}

TEST(CommandLine, AScaleOutsideOneToFourSaysWhatItTakesWithStatusTwo) {
    struct Refused {
        std::vector<const char*> arguments;
        const char* named;  // the value as the error quotes it; null for none
    };
    // Whatever follows --scale counts as its value, so "--scale --letters" complains about the
    // value --letters. Only the plain digits pass: "02" and "2.0" are refused although they equal
    // 2.
    const Refused kRefused[] = {
        {{"--scale", "0"}, "0"},     {{"--scale", "5"}, "5"},
        {{"--scale", "-1"}, "-1"},   {{"--scale", "x"}, "x"},
        {{"--scale", "2.0"}, "2.0"}, {{"--scale", "02"}, "02"},
        {{"--scale", ""}, ""},       {{"--scale=12"}, "12"},
        {{"--scale="}, ""},          {{"--scale", "--letters"}, "--letters"},
        {{"--scale"}, nullptr},      {{"--letters", "--scale"}, nullptr},
    };
    for (const Refused& refused : kRefused) {
        const Answer answer = Read(refused.arguments);
        SCOPED_TRACE(testing::PrintToString(refused.arguments));
        EXPECT_FALSE(answer.outcome.start_game);
        EXPECT_EQ(answer.outcome.exit_status, 2);
        EXPECT_EQ(answer.out, "");
        // An empty value is still quoted, as ", not ''"; the phrase is left out only when no value
        // was given at all.
        const std::string value =
            refused.named == nullptr ? "" : std::string(", not '") + refused.named + "'";
        EXPECT_EQ(answer.error, "zorvik: --scale takes a whole number from 1 to 4" + value +
                                    "; try 'zorvik --help'\n");
    }
}

}  // namespace
