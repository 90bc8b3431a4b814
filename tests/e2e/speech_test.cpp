// Whole games played with the keys under --speak, against a private
// speech-dispatcher: the service receives every sentence of a won and of
// a lost game, in order and with message priority, as its own log
// reports them; beside a screen reader's key echo, a voice that takes
// real time speaks each of them whole. A service that goes away during play, or is not there at the
// start, leaves the game playing on, silent, after one line on standard
// error.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "codebreaker.h"
#include "harness.h"
#include "play.h"
#include "speech_service.h"
#include "waits.h"

namespace e2e {
namespace {

constexpr std::array<const char*, kColourCount> kColourNames{"black",  "white", "red",  "green",
                                                             "yellow", "blue",  "cyan", "magenta"};
constexpr const char* kNewGame = "New game: ten rows to find four pegs of eight colours.";
constexpr const char* kGameOver = "The game is over. Press n for a new game.";
// A screen reader's echo of a key comes this long after the key (the
// game's sentence 26 to 100 ms after it, the echo 38 to 98 ms after it on
// a desktop; a little later here, to be sure it comes after the game's).
constexpr std::chrono::milliseconds kEchoDelay{150};
// Long enough for the longest sentence of a row at the voice's pace.
constexpr std::chrono::milliseconds kVoiceTimeout{60000};
constexpr const char* kServiceGone =
    "Speech is not available: the speech service has gone away; playing on without it.\n";
// speech-dispatcher's number for message priority, the screen reader's own.
constexpr int kMessagePriority = 2;
constexpr auto kSpeechTimeout = kAnswerRoom;
// Games a loss may take: a row meant to miss can still break the code.
constexpr int kAttempts = 3;

std::string Pegs(const Code& code) {
    std::string text;
    for (int colour : code) {
        text += std::string(text.empty() ? "" : ", ") + kColourNames[colour - 1];
    }
    return text;
}

std::string Capitalised(std::string text) {
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// What a row played with the keys says: each colour as it is chosen
// (when it is not the chosen one already), each peg as it is placed, and
// the row's score; the last row of a game, how it ended.
void AddRowSentences(const Code& guess, const Score& score, int number, int& chosen,
                     std::vector<std::string>& sentences) {
    for (int slot = 0; slot < kPegsPerRow; ++slot) {
        const int colour = guess[slot];
        if (colour != chosen) {
            sentences.push_back(Capitalised(kColourNames[colour - 1]) + ".");
            chosen = colour;
        }
        sentences.push_back("Slot " + std::to_string(slot + 1) + ", " + kColourNames[colour - 1] +
                            ".");
    }
    std::string row = "Row " + std::to_string(number) + ": " + Pegs(guess) + ". " +
                      std::to_string(score.exact) + " black";
    if (score.exact == kPegsPerRow) {
        sentences.push_back(row + ". You win in " + std::to_string(number) +
                            (number == 1 ? " row." : " rows."));
        return;
    }
    row += ", " + std::to_string(score.colour) + " white.";
    const int left = kRowCount - number;
    sentences.push_back(left == 0 ? row
                                  : row + " " + std::to_string(left) +
                                        (left == 1 ? " row left." : " rows left."));
}

// What the running game has mapped of its files, as /proc/PID/maps names
// them.
std::string MappedFiles(const Harness& harness) {
    return harness.game ? ReadFile("/proc/" + std::to_string(*harness.game) + "/maps") : "";
}

std::vector<std::string> Texts(const std::vector<QueuedMessage>& messages, std::size_t from) {
    std::vector<std::string> texts;
    for (std::size_t index = from; index < messages.size(); ++index) {
        texts.push_back(messages[index].text);
    }
    return texts;
}

class SpeechTest : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string reason = ReasonToSkip(); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        if (UsesWeb()) {
            GTEST_SKIP() << "a page has no --speak: its sentences go to its live region "
                            "(web_page_test.cpp)";
        }
        if (UsesWayland()) {
            GTEST_SKIP() << "the speech service and the game run as one user here, under X";
        }
        if (const std::string reason = SpeechReasonToSkip(); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        ASSERT_TRUE(SetUpHarness(harness_, true));
        harness_.arguments = {"--speak"};
    }
    void TearDown() override {
        if (service_) {
            StopSpeechService(*service_);
        }
        TearDownHarness(harness_);
    }

    void StartServiceAndGame(SpeechVoice voice = SpeechVoice::kRecord) {
        std::string why;
        service_ = StartSpeechService(harness_.scratch + "/speech", why, voice);
        ASSERT_TRUE(service_) << why;
        harness_.game_environment = {SpeechAddress(*service_)};
        ASSERT_TRUE(StartGameWindow(harness_));
        ASSERT_TRUE(AwaitBoard(harness_));
        ASSERT_TRUE(PointAtTitle(harness_));
    }

    // Waits until the service has queued count messages and checks the
    // ones from first on against expected.
    void ExpectQueued(std::size_t first, const std::vector<std::string>& expected) {
        const std::vector<QueuedMessage> messages =
            AwaitQueuedMessages(*service_, first + expected.size(), kSpeechTimeout);
        EXPECT_EQ(Texts(messages, first), expected);
        for (const QueuedMessage& message : messages) {
            EXPECT_EQ(message.priority, kMessagePriority) << message.text;
        }
    }

    // Starts the service and the game with LANG=locale, the locale made
    // in the test's own folder (the machine may not have generated it)
    // and the build's catalogs where the game run from a checkout looks.
    void StartInLocale(const std::string& locale, const std::string& source) {
        const std::string locales = harness_.scratch + "/locales";
        std::filesystem::create_directories(locales);
        // localedef exits with 1 on warnings of its own about the source;
        // the locale is made all the same, and the folder tells.
        RunToEnd({ZORVIK_LOCALEDEF, "-i", source, "-f", "UTF-8", locales + "/" + locale},
                 EnvironmentWith({}, {}), harness_.scratch + "/localedef.out",
                 std::chrono::seconds(60));
        ASSERT_TRUE(std::filesystem::exists(locales + "/" + locale + "/LC_MESSAGES"))
            << ReadFile(harness_.scratch + "/localedef.out");
        std::error_code error;
        std::filesystem::create_directory_symlink(ZORVIK_CATALOG_DIR,
                                                  harness_.run_directory + "/locale", error);
        ASSERT_FALSE(error) << error.message();
        std::string why;
        service_ = StartSpeechService(harness_.scratch + "/speech", why);
        ASSERT_TRUE(service_) << why;
        harness_.game_environment = {SpeechAddress(*service_), "LOCPATH=" + locales,
                                     "LANG=" + locale};
        ASSERT_TRUE(StartGameWindow(harness_));
        ASSERT_TRUE(AwaitBoard(harness_));
        ASSERT_TRUE(PointAtTitle(harness_));
    }

    // Presses key and holds it until the service has one more message than
    // it had (every earlier one queued already), the game's sentence for
    // it, then lets it go: the game reads the keys that are down when it
    // handles a key-down, and xdotool's key-up comes a few milliseconds
    // behind its key-down, so a key let go at once may be up again by the
    // time the game wakes.
    testing::AssertionResult PressUntilSaid(const std::string& key) {
        const std::size_t before = QueuedMessages(*service_).size();
        if (!KeyDown(harness_.input, key)) {
            return testing::AssertionFailure() << "xdotool cannot press " << key;
        }
        const bool said = AwaitQueuedMessages(*service_, before + 1, kSpeechTimeout).size() > before;
        if (!KeyUp(harness_.input, key)) {
            return testing::AssertionFailure() << "xdotool cannot release " << key;
        }
        if (!said) {
            return testing::AssertionFailure() << "the game said nothing of " << key;
        }
        return testing::AssertionSuccess();
    }

    // The code the window reveals once the game has ended.
    std::optional<Code> RevealedCode() {
        const std::optional<Frame> ended = WaitForWindow(
            harness_, [](const Frame& frame) { return ReadRevealedCode(frame).has_value(); });
        return ended ? ReadRevealedCode(*ended) : std::nullopt;
    }

    Harness harness_;
    std::optional<SpeechService> service_;
};

TEST_F(SpeechTest, AWonGameIsSaidInOrderAndTheEndOnce) {
    StartServiceAndGame();
    EXPECT_NE(MappedFiles(harness_).find("libspeechd.so"), std::string::npos);
    std::vector<Turn> turns;
    ASSERT_TRUE(BreakCode(harness_, Controls::kKeys, turns));
    std::vector<std::string> expected{kNewGame};
    int chosen = 1;
    for (std::size_t index = 0; index < turns.size(); ++index) {
        AddRowSentences(turns[index].guess, turns[index].score, static_cast<int>(index) + 1, chosen,
                        expected);
    }
    ExpectQueued(0, expected);

    // A whole row tried after the end is told once; r then says the
    // whole state, the last scored row with its four black markers.
    ASSERT_TRUE(TryToPlay(harness_, Controls::kKeys, kRowCount - static_cast<int>(turns.size()),
                          {1, 2, 3, 4}));
    ASSERT_GE(AwaitQueuedMessages(*service_, expected.size() + 1, kSpeechTimeout).size(),
              expected.size() + 1);
    ASSERT_TRUE(PressUntilSaid("r"));
    const std::vector<QueuedMessage> after =
        AwaitQueuedMessages(*service_, expected.size() + 2, kSpeechTimeout);
    ASSERT_EQ(after.size(), expected.size() + 2);
    EXPECT_EQ(after[expected.size()].text, kGameOver);
    const std::string again = after[expected.size() + 1].text;
    const int rows = static_cast<int>(turns.size());
    // Colour keys are locked after the end: the colour is the last peg's.
    const std::string chosen_now = kColourNames[turns.back().guess[kPegsPerRow - 1] - 1];
    EXPECT_EQ(again.rfind("Chosen colour: " + chosen_now + ". You win in " + std::to_string(rows) +
                              (rows == 1 ? " row. " : " rows. "),
                          0),
              0u)
        << again;
    const std::string last_row =
        "Row " + std::to_string(rows) + ": " + Pegs(turns.back().guess) + ". 4 black.";
    EXPECT_EQ(again.substr(again.size() - last_row.size()), last_row) << again;
    EXPECT_EQ(GameStderr(harness_), "");
}

TEST_F(SpeechTest, ALostGameIsSaidInOrderWithTheCode) {
    StartServiceAndGame();
    bool lost = false;
    std::size_t first = 0;  // the first message of the game being played
    for (int attempt = 0; attempt < kAttempts && !lost && !HasFailure(); ++attempt) {
        if (attempt > 0) {
            first = QueuedMessages(*service_).size();
            ASSERT_TRUE(StartNewGame(harness_, Controls::kKeys));
            ASSERT_TRUE(PointAtTitle(harness_));
        }
        std::vector<std::string> expected{kNewGame};
        std::vector<Code> candidates = AllCodes();
        int chosen = 1;
        bool won = false;
        for (int number = 1; number <= kRowCount && !won; ++number) {
            const Code guess = WrongGuess(candidates, attempt * kRowCount + number);
            Score score{};
            ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, kRowCount + 1 - number, guess, score));
            AddRowSentences(guess, score, number, chosen, expected);
            candidates = KeepConsistent(candidates, guess, score);
            won = score.exact == kPegsPerRow;
        }
        if (!won) {
            const std::optional<Code> code = RevealedCode();
            ASSERT_TRUE(code) << "no revealed code";
            expected.back() += " You lose. The code was " + Pegs(*code) + ".";
            lost = true;
        }
        ExpectQueued(first, expected);
    }
    EXPECT_TRUE(lost) << kAttempts << " games in a row won by rows meant to miss";
    EXPECT_EQ(GameStderr(harness_), "");
}

// The language the service was told for the game's messages, as its log
// at level 5 shows the client's command ("SET SELF LANGUAGE de").
std::string LanguageSet(const std::string& log) {
    constexpr const char* kCommand = "SET SELF LANGUAGE ";
    const std::size_t at = log.rfind(kCommand);
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t start = at + std::string(kCommand).size();
    return log.substr(start, log.find_first_of("\r\n|", start) - start);
}

// A German desktop (LANG=de_DE.UTF-8): the sentences of a row in German,
// each colour in its German name, and the service told to speak German.
TEST_F(SpeechTest, AGermanPlayerHearsTheGameInGerman) {
    StartInLocale("de_DE.UTF-8", "de_DE");
    Score score{};
    ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, kRowCount, {1, 2, 3, 4}, score));
    const std::string row = "Reihe 1: schwarz, weiß, rot, grün. ";
    ExpectQueued(0, {"Neues Spiel: zehn Reihen, um vier Stecker in acht Farben zu finden.",
                     "Feld 1, schwarz.", "Weiß.", "Feld 2, weiß.", "Rot.", "Feld 3, rot.",
                     "Grün.", "Feld 4, grün.",
                     score.exact == kPegsPerRow
                         ? row + "4 schwarz. Gewonnen in 1 Reihe."
                         : row + std::to_string(score.exact) + " schwarz, " +
                               std::to_string(score.colour) + " weiß. Noch 9 Reihen."});
    EXPECT_EQ(LanguageSet(SpeechLog(*service_)), "de") << SpeechLog(*service_);
    EXPECT_EQ(GameStderr(harness_), "");
}

// A locale the machine has, in a language without a catalog: English,
// said with an English voice.
TEST_F(SpeechTest, ALanguageWithoutACatalogIsEnglish) {
    StartInLocale("sv_SE.UTF-8", "sv_SE");
    Score score{};
    ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, kRowCount, {1, 1, 1, 1}, score));
    std::vector<std::string> expected{kNewGame};
    int chosen = 1;
    AddRowSentences({1, 1, 1, 1}, score, 1, chosen, expected);
    ExpectQueued(0, expected);
    EXPECT_EQ(LanguageSet(SpeechLog(*service_)), "en");
    EXPECT_EQ(GameStderr(harness_), "");
}

// A row played beside a screen reader's key echo (a client of the service
// at the screen reader's priority, saying each key's name a moment after
// the key, as Orca does by default), to a voice that takes real time:
// each of the game's sentences is heard to its end, each echo waiting
// behind it, and none cut off by the echo.
TEST_F(SpeechTest, EverySentenceIsHeardWholeBesideAScreenReadersKeyEcho) {
    StartServiceAndGame(SpeechVoice::kTimedVoice);
    ASSERT_TRUE(AwaitVoiceLine(*service_, std::string("end ") + kNewGame, kVoiceTimeout));
    std::string why;
    std::optional<KeyEcho> echo = OpenKeyEcho(*service_, why);
    ASSERT_TRUE(echo) << why;
    // Red, green, yellow and blue into slots 1 to 4, one key at a time,
    // then the row submitted; each key's echo kEchoDelay after it, or once
    // the game has sent its sentence if that takes longer.
    const std::vector<std::string> keys{"s", "1", "x", "2", "d", "3", "c", "4", "Return"};
    for (const std::string& key : keys) {
        const auto pressed = std::chrono::steady_clock::now();
        ASSERT_TRUE(PressUntilSaid(key));
        std::this_thread::sleep_until(pressed + kEchoDelay);
        ASSERT_TRUE(Echo(*echo, key)) << key;
        // The echo heard to its end: whatever the key made was spoken, or
        // cut off, before it.
        ASSERT_TRUE(AwaitVoiceLine(*service_, "end " + key, kVoiceTimeout)) << key;
    }
    CloseKeyEcho(*echo);
    std::vector<std::string> sentences;
    for (const QueuedMessage& message : QueuedMessages(*service_)) {
        if (std::find(keys.begin(), keys.end(), message.text) == keys.end()) {
            sentences.push_back(message.text);
        }
    }
    ASSERT_GE(sentences.size(), keys.size() + 1) << testing::PrintToString(sentences);
    EXPECT_EQ(sentences[keys.size()].rfind("Row 1: red, green, yellow, blue. ", 0), 0u)
        << sentences[keys.size()];
    const std::vector<std::string> heard = VoiceLines(*service_);
    std::string voice_log;
    for (const std::string& line : heard) {
        voice_log += line + "\n";
    }
    for (const std::string& sentence : sentences) {
        const auto start = std::find(heard.begin(), heard.end(), "start " + sentence);
        EXPECT_NE(start, heard.end()) << "never begun: " << sentence;
        EXPECT_NE(std::find(start, heard.end(), "end " + sentence), heard.end())
            << "cut off: " << sentence << "\n" << voice_log;
    }
    EXPECT_EQ(GameStderr(harness_), "");
}

TEST_F(SpeechTest, AServiceGoneDuringPlayIsToldOnceAndPlayGoesOn) {
    StartServiceAndGame();
    ExpectQueued(0, {kNewGame});
    StopSpeechService(*service_);
    service_.reset();
    // Two whole rows after the service has gone: each is scored on the
    // board as always.
    Score score{};
    ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, kRowCount, {1, 2, 3, 4}, score));
    ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, kRowCount - 1, {5, 6, 7, 8}, score));
    ASSERT_TRUE(KeyDown(harness_.input, "Escape"));
    const std::optional<Ending> ending = WaitForGameEnd(harness_);
    ASSERT_TRUE(ending);
    EXPECT_TRUE(ending->exited);
    EXPECT_EQ(ending->code, 0);
    EXPECT_EQ(GameStderr(harness_), kServiceGone);
    EXPECT_EQ(GameStdout(harness_).find("Slot"), std::string::npos) << GameStdout(harness_);
}

TEST_F(SpeechTest, AHungServiceHoldsUpNoMove) {
    StartServiceAndGame();
    ExpectQueued(0, {kNewGame});
    HangSpeechService(*service_, true);
    // Each move is shown while the service reads nothing: the sentences
    // wait in its socket, and the game waits for none of them.
    std::vector<std::string> expected{kNewGame};
    int chosen = 1;
    const std::array<Code, 2> rows{{{1, 2, 3, 4}, {5, 6, 7, 8}}};
    for (int number = 1; number <= 2; ++number) {
        Score score{};
        ASSERT_TRUE(
            PlayRow(harness_, Controls::kKeys, kRowCount + 1 - number, rows[number - 1], score));
        AddRowSentences(rows[number - 1], score, number, chosen, expected);
    }
    HangSpeechService(*service_, false);
    // Once it goes on, it has every sentence, in order.
    ExpectQueued(0, expected);
    EXPECT_EQ(GameStderr(harness_), "");
}

TEST_F(SpeechTest, WithoutSpeakTheGameLoadsAndSaysNothing) {
    harness_.arguments.clear();
    StartServiceAndGame();
    Score score{};
    ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, kRowCount, {1, 2, 3, 4}, score));
    const std::string mapped = MappedFiles(harness_);
    ASSERT_FALSE(mapped.empty());
    EXPECT_EQ(mapped.find("libspeechd"), std::string::npos);
    EXPECT_EQ(mapped.find("libglib"), std::string::npos);
    EXPECT_TRUE(QueuedMessages(*service_).empty());
    EXPECT_EQ(ReadFile(service_->folder + "/log/speech-dispatcher.log").find("Adding client"),
              std::string::npos);
    EXPECT_EQ(GameStderr(harness_), "");
}

TEST_F(SpeechTest, NoServiceAtTheStartIsToldOnceAndPlayGoesOn) {
    // An address where no service listens; the library does not start one
    // for an address of the player's.
    harness_.game_environment = {"SPEECHD_ADDRESS=unix_socket:" + harness_.scratch +
                                 "/no-service.sock"};
    // In the sanitizer build: the library keeps the reason it could not
    // connect, which tests/lsan.supp lets pass, but only a full unwind
    // through GLib (no frame pointers) shows that stack.
    if (const char* leak_options = std::getenv("LSAN_OPTIONS")) {
        harness_.game_environment.push_back(std::string("LSAN_OPTIONS=") + leak_options +
                                            ":fast_unwind_on_malloc=0");
    }
    ASSERT_TRUE(StartGameWindow(harness_));
    ASSERT_TRUE(AwaitBoard(harness_));
    ASSERT_TRUE(PointAtTitle(harness_));
    Score score{};
    ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, kRowCount, {1, 2, 3, 4}, score));
    ASSERT_TRUE(KeyDown(harness_.input, "Escape"));
    const std::optional<Ending> ending = WaitForGameEnd(harness_);
    ASSERT_TRUE(ending);
    EXPECT_TRUE(ending->exited);
    EXPECT_EQ(ending->code, 0);
    const std::string error = GameStderr(harness_);
    EXPECT_EQ(error.rfind("Speech is not available: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
    EXPECT_NE(error.find("; playing on without it.\n"), std::string::npos) << error;
}

}  // namespace
}  // namespace e2e
