// The page played with a real screen reader, Orca, in Firefox ESR and in
// Chromium, each shown on an X server of the test's own (a headless
// browser keeps its accessibility tree off the desktop's bus), with real
// key events and no screen reader command. The player opens the game
// from a link, as Orca already reads the browser, once as the game comes
// and once with its code late, as over a slow network, so that the page
// has loaded long before the game starts. At load the board's name and
// keys are said once, and nothing twice; then a row, the whole state asked
// for twice with r r, a new game, the colours not played yet and a chord,
// each sentence heard once per key.
// What Orca said is read off its speech service's log.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "browser.h"
#include "harness.h"
#include "process.h"
#include "screen_reader.h"
#include "web_page.h"
#include "web_server.h"
#include "x_input.h"
#include "x_server.h"

namespace e2e {
namespace {

// Generous waits, which only let a slow, loaded machine finish: a
// browser's start and the game's load, and a key's sentence.
constexpr std::chrono::milliseconds kLoadTimeout{180000};
constexpr std::chrono::milliseconds kSentenceTimeout{30000};
// How long Orca says nothing more before what it said is taken as all.
constexpr std::chrono::milliseconds kQuiet{4000};
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 800;
// A point on the board, centred in the browser's window at the screen's
// top-left corner (Chromium's 1280 by 1024, Firefox's the screen's size):
// the pointer stays there, as a player's would, since
// nothing that moves the focus (xdotool windowfocus makes the window
// inactive and active again, and Orca then leaves its focus mode) may be
// used with no window manager.
constexpr const char* kOnTheBoard[] = {"600", "500"};

// The page the browser opens first, beside the game's: a link to the
// game, which the player follows once Orca has read the page out.
constexpr const char* kStartPage = "start.html";
constexpr const char* kStartPageText =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Games</title></head>"
    "<body><a href=\"index.html\">Zorvik Mind</a></body></html>\n";
constexpr const char* kStartPageLoaded = "Finished loading Games.";

constexpr const char* kNewGame = "New game: ten rows to find four pegs of eight colours.";
constexpr const char* kKeysStart = "Break the hidden code of four coloured pegs in ten rows;";
// The page's applications as Orca announces them (Orca 43 ends each with
// a full stop, Orca 48 with none): the game's, which holds the focus, and
// around it the canvas's.
bool IsTheGamesName(const std::string& text) {
    return text == "Zorvik Mind embedded." || text == "Zorvik Mind embedded";
}
bool IsTheCanvassName(const std::string& text) {
    return text == "Board embedded." || text == "Board embedded";
}

// A key and what the game says to it, whole or (with prefix) its start.
// A held key stays down through the next key, which it makes a chord, and
// is let go once the chord's sentence has come.
struct KeySentence {
    const char* key;
    const char* sentence;
    bool prefix = false;
    bool held = false;
};

// A row of red, green, yellow and blue, the state asked for twice, a new
// game, the four colours not played yet (keys Orca's browse mode takes for
// its own; a new game's chosen colour is black, so black comes last), and a
// chord: white chosen and put into slot 1 by one key.
constexpr KeySentence kPlay[] = {
    {"s", "Red."},
    {"1", "Slot 1, red."},
    {"x", "Green."},
    {"2", "Slot 2, green."},
    {"d", "Yellow."},
    {"3", "Slot 3, yellow."},
    {"c", "Blue."},
    {"4", "Slot 4, blue."},
    {"Return", "Row 1: red, green, yellow, blue. ", true},
    {"r", "Chosen colour: blue. Row 2, now: empty, empty, empty, empty. Row 1: red, green, "
          "yellow, blue. ",
     true},
    {"r", "Chosen colour: blue. Row 2, now: empty, empty, empty, empty. Row 1: red, green, "
          "yellow, blue. ",
     true},
    {"n", kNewGame},
    {"z", "White."},
    {"f", "Cyan."},
    {"v", "Magenta."},
    {"a", "Black."},
    {"1", "Slot 1, black.", false, true},
    {"z", "Slot 1, white."},
};

bool Matches(const std::string& text, const KeySentence& expected) {
    return expected.prefix ? text.rfind(expected.sentence, 0) == 0 : text == expected.sentence;
}

std::size_t CountFrom(const std::vector<std::string>& texts, std::size_t from,
                      const std::string& text) {
    return static_cast<std::size_t>(std::count(texts.begin() + static_cast<std::ptrdiff_t>(from),
                                               texts.end(), text));
}

std::string Listed(const std::vector<std::string>& texts, std::size_t from = 0) {
    std::string list;
    for (std::size_t index = from; index < texts.size(); ++index) {
        list += "  " + texts[index] + "\n";
    }
    return list;
}

// A folder to serve: the site's files, each a link to the built one, and
// the start page. Empty when it cannot be written.
std::string SiteWithAStartPage(const std::string& site, const std::string& scratch) {
    const std::filesystem::path folder = scratch + "/site";
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    for (const auto& entry : std::filesystem::directory_iterator(site, error)) {
        std::filesystem::create_symlink(entry.path(), folder / entry.path().filename(), error);
        if (error) {
            return "";
        }
    }
    if (error || !WriteFile((folder / kStartPage).string(), kStartPageText)) {
        return "";
    }
    return folder.string();
}

// How long the game's code takes to come, in the cases where it comes
// late: as on a slow network or machine, long after the page has loaded
// and Orca has begun to read it.
constexpr std::chrono::milliseconds kLateGame{5000};
constexpr const char* kGamesCode = "zorvik.wasm";

// A browser, and whether the game starts at once or after the page's load.
struct ReaderCase {
    const char* name;
    Engine engine;
    bool game_late;
};

void PrintTo(const ReaderCase& reader_case, std::ostream* out) { *out << reader_case.name; }

class ScreenReaderTest : public testing::TestWithParam<ReaderCase> {
protected:
    void SetUp() override {
        if (const std::string reason = ScreenReaderReasonToSkip(); !reason.empty()) {
            GTEST_SKIP() << reason;
        }
        if (!ZORVIK_WEB_RIG) {
            GTEST_SKIP() << "this build has no browser rig (configure with -DZORVIK_WEB_TESTS=ON)";
        }
        if (!std::filesystem::exists(WebSiteFolder() + "/index.html")) {
            GTEST_SKIP() << "no web page in " << WebSiteFolder() << ": build it with tools/build-web.sh";
        }
        char folder[] = "/tmp/zorvik-orca-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        scratch_ = folder;
        std::string why;
        x_server_ = StartXServer(scratch_ + "/xvfb.log", kScreenWidth, kScreenHeight);
        ASSERT_TRUE(x_server_) << "no X server";
        reader_ = StartScreenReader(scratch_ + "/reader", x_server_->display, why);
        ASSERT_TRUE(reader_) << why;
        const std::string site = SiteWithAStartPage(WebSiteFolder(), scratch_);
        ASSERT_FALSE(site.empty()) << "cannot write the site to serve in " << scratch_;
        web_server_ = GetParam().game_late
                          ? StartWebServerWithALateFile(site, scratch_, {kGamesCode, kLateGame}, why)
                          : StartWebServer(site, scratch_, why);
        ASSERT_TRUE(web_server_) << why;
        const std::vector<std::string> command = ShownBrowserCommand(
            GetParam().engine, scratch_ + "/profile", web_server_->url + kStartPage);
        ASSERT_FALSE(command.empty()) << "cannot write the browser's profile";
        browser_ = Spawn({command, SessionEnvironment(*reader_, x_server_->display), scratch_,
                          scratch_ + "/browser.out", scratch_ + "/browser.err"});
        ASSERT_TRUE(browser_) << "cannot start " << command[0];
        input_ = XInput{x_server_->display, scratch_ + "/xdotool.out"};
    }

    void TearDown() override {
        if (browser_) {
            KillAndReap(*browser_);
        }
        if (web_server_) {
            StopWebServer(*web_server_);
        }
        if (reader_) {
            StopScreenReader(*reader_);
        }
        if (x_server_) {
            StopXServer(*x_server_);
        }
        if (!scratch_.empty() && !HasFailure()) {
            std::error_code error;
            std::filesystem::remove_all(scratch_, error);
        }
    }

    // Waits until Orca has said nothing new for a while; all it said.
    std::vector<std::string> AwaitQuiet() {
        std::vector<std::string> texts = Spoken(*reader_);
        for (;;) {
            std::this_thread::sleep_for(kQuiet);
            std::vector<std::string> now = Spoken(*reader_);
            if (now.size() == texts.size()) {
                return now;
            }
            texts = std::move(now);
        }
    }

    // Where Orca's focus and browse modes went, for a failure's message.
    std::string Modes() {
        return OrcaLogLines(*reader_, "focus mode") + OrcaLogLines(*reader_, "Focus mode") +
               "(Orca's debug log: " + reader_->folder + "/orca-debug.log)";
    }

    std::string scratch_;
    std::optional<XServer> x_server_;
    std::optional<ScreenReader> reader_;
    std::optional<WebServer> web_server_;
    std::optional<pid_t> browser_;
    XInput input_;
};

TEST_P(ScreenReaderTest, OrcaSaysTheBoardOnceAndHandsItEveryKey) {
    // The start page read out, its link followed with the pointer on where
    // the board will be, as a player's would stay.
    ASSERT_TRUE(AwaitSpoken(*reader_, kStartPageLoaded, 0, false, kLoadTimeout))
        << "the start page was not read:\n" << Listed(Spoken(*reader_)) << Modes();
    const std::size_t opened = AwaitQuiet().size();
    ASSERT_TRUE(Xdotool(input_, {"mousemove", kOnTheBoard[0], kOnTheBoard[1]}));
    for (const char* key : {"Tab", "Return"}) {
        ASSERT_TRUE(KeyDown(input_, key) && KeyUp(input_, key));
    }

    // The load: the game's name, then the keys, each once, and the game's
    // first sentence; no empty status or log read out.
    ASSERT_TRUE(AwaitSpoken(*reader_, kNewGame, opened, false, kLoadTimeout))
        << "the game never started:\n" << Listed(Spoken(*reader_), opened) << Modes();
    const std::vector<std::string> spoken = AwaitQuiet();
    const std::vector<std::string> load(spoken.begin() + static_cast<std::ptrdiff_t>(opened),
                                        spoken.end());
    // In the test's report (--gtest_output=xml), for the testing guide's table.
    RecordProperty("said_at_load", Listed(load));
    const auto keys = std::find_if(load.begin(), load.end(), [](const std::string& text) {
        return text.rfind(kKeysStart, 0) == 0;
    });
    ASSERT_NE(keys, load.end()) << "the keys were not said:\n" << Listed(load) << Modes();
    EXPECT_EQ(CountFrom(load, 0, *keys), 1u) << Listed(load);
    EXPECT_EQ(std::count_if(load.begin(), keys, IsTheGamesName), 1)
        << "the game's name not said once before its keys:\n" << Listed(load) << Modes();
    EXPECT_EQ(std::count_if(load.begin(), load.end(), IsTheGamesName), 1) << Listed(load);
    EXPECT_LE(std::count_if(load.begin(), load.end(), IsTheCanvassName), 1) << Listed(load);
    EXPECT_EQ(CountFrom(load, 0, kNewGame), 1u) << Listed(load);
    for (const char* empty : {"statusbar", "status bar", "log"}) {
        EXPECT_EQ(CountFrom(load, 0, empty), 0u) << empty << " in:\n" << Listed(load);
    }

    // The play, with no Orca command: each key's sentence heard, after the
    // key, before the next key.
    const std::size_t start = spoken.size();
    std::size_t after = start;
    const char* holding = nullptr;
    for (const KeySentence& step : kPlay) {
        ASSERT_TRUE(KeyDown(input_, step.key));
        ASSERT_TRUE(step.held || KeyUp(input_, step.key));
        const std::optional<std::size_t> heard =
            AwaitSpoken(*reader_, step.sentence, after, step.prefix, kSentenceTimeout);
        ASSERT_TRUE(heard) << "key " << step.key << (holding ? " held with " : "")
                           << (holding ? holding : "") << ": \"" << step.sentence
                           << "\" not heard; since the play began:\n"
                           << Listed(Spoken(*reader_), start) << Modes();
        after = *heard + 1;
        if (holding) {
            ASSERT_TRUE(KeyUp(input_, holding));
        }
        holding = step.held ? step.key : nullptr;
    }
    // Each sentence once for each of its keys.
    const std::vector<std::string> play = AwaitQuiet();
    for (const KeySentence& step : kPlay) {
        const auto times = std::count_if(kPlay, std::end(kPlay), [&](const KeySentence& other) {
            return std::string(other.sentence) == step.sentence;
        });
        const auto heard = std::count_if(play.begin() + static_cast<std::ptrdiff_t>(start),
                                         play.end(),
                                         [&](const std::string& text) { return Matches(text, step); });
        EXPECT_EQ(heard, times) << step.sentence << " in:\n" << Listed(play, start);
    }
}

INSTANTIATE_TEST_SUITE_P(Browsers, ScreenReaderTest,
                         testing::Values(ReaderCase{"Firefox", Engine::kFirefox, false},
                                         ReaderCase{"Chromium", Engine::kChromium, false},
                                         ReaderCase{"FirefoxGameLate", Engine::kFirefox, true},
                                         ReaderCase{"ChromiumGameLate", Engine::kChromium, true}),
                         [](const testing::TestParamInfo<ReaderCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
