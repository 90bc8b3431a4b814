// The page keeps the player's game: across a reload, Back and Forward, a
// killed browser, damaged or refused storage, and two copies of the page
// on one origin. What the page keeps is read from its localStorage; what
// it shows, from its canvas and its screenshots.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "play.h"
#include "web_page_fixture.h"

namespace e2e {
namespace {

using nlohmann::json;

// After the move, before the page's processes are killed: the page has
// handed its write to the browser long before.
constexpr auto kBeforeKillingThePage = std::chrono::seconds(1);
// After that, before the browser itself is killed: both browsers write
// localStorage to disk some seconds after the page does (Chromium from
// 5 s on, Firefox ESR from 7 s on, as measured with a one-line page).
constexpr auto kBeforeKillingTheBrowser = std::chrono::seconds(8);
constexpr auto kIdleTime = std::chrono::seconds(3);
constexpr const char* kStoredGame = "localStorage.getItem('zorvik-mind:' + location.pathname)";
// A new game as the page keeps it, before any move.
const std::regex kNewGameText("zorvik1:[1-8]{4}:1:0000::playing");
constexpr const char* kResumed = "Game resumed. ";
constexpr const char* kNoStartScript = "W3C WebDriver runs no script before the page's own";

// A code that differs from code in every place: each colour the next.
Code Shifted(const Code& code, int by) {
    Code shifted{};
    for (int index = 0; index < 4; ++index) {
        shifted[index] = (code[index] - 1 + by) % 8 + 1;
    }
    return shifted;
}

class WebKeepTest : public WebPageFixture {
protected:
    // The page opened, with the pointer on the title, where the keys go
    // to the game.
    testing::AssertionResult OpenGameForKeys() {
        if (testing::AssertionResult opened = OpenGame(); !opened) {
            return opened;
        }
        return PointAtTitle(harness_);
    }

    // What the page keeps for its path; empty when nothing.
    std::string Stored() {
        const std::optional<json> stored = Evaluate(Page(), kStoredGame);
        return stored && stored->is_string() ? stored->get<std::string>() : "";
    }

    // The code of the kept game, which the board hides.
    std::optional<Code> StoredCode() {
        const std::string stored = Stored();
        const std::regex code_field("zorvik1:([1-8]{4}):.*");
        std::smatch match;
        if (!std::regex_match(stored, match, code_field)) {
            return std::nullopt;
        }
        Code code{};
        for (int index = 0; index < 4; ++index) {
            code[index] = match[1].str()[index] - '0';
        }
        return code;
    }

    // The page's log, oldest entry first.
    std::vector<std::string> LogEntries() {
        const std::optional<json> entries = Evaluate(
            Page(), "[...document.getElementById('log').children].map(entry => entry.textContent)");
        return entries ? entries->get<std::vector<std::string>>() : std::vector<std::string>{};
    }

    std::string LastLogEntry() {
        const std::vector<std::string> entries = LogEntries();
        return entries.empty() ? "" : entries.back();
    }

    // The game's keys: letter then digit held together, as PlayRow does.
    testing::AssertionResult Press(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            if (!KeyDown(harness_.input, key)) {
                return testing::AssertionFailure() << "cannot press " << key;
            }
        }
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            KeyUp(harness_.input, *key);
        }
        return AwaitAsleep() ? testing::AssertionSuccess()
                             : testing::AssertionFailure() << "the game does not sleep";
    }

    // Loads the page again and waits for the canvas to show expected.
    testing::AssertionResult ReloadShowing(const Frame& expected) {
        if (!Reload(Page())) {
            return testing::AssertionFailure() << "no reload: " << Page().error;
        }
        return AwaitShowing(expected);
    }

    testing::AssertionResult AwaitShowing(const Frame& expected) {
        if (AwaitPageStarted(Page(), kPageTimeout) != "playing") {
            return testing::AssertionFailure()
                   << "the page is " << PageState(Page()) << ": " << PageMessage(Page());
        }
        const std::optional<Frame> shown = WaitForWindow(harness_, [&expected](const Frame& frame) {
            return Compare(frame, expected).count == 0;
        });
        if (!shown) {
            return testing::AssertionFailure()
                   << "the page does not show the game as it was left: "
                   << DescribeDifference(CaptureWindow(harness_), expected);
        }
        return AwaitAsleep() ? testing::AssertionSuccess()
                             : testing::AssertionFailure() << "the game does not sleep";
    }

    // The page's console held no warning, error or exception.
    testing::AssertionResult ConsoleIsClean() {
        std::string seen;
        for (const ConsoleMessage& message : Page().console) {
            if (message.level == "warning" || message.level == "error") {
                seen += message.level + ": " + message.text + "\n";
            }
        }
        for (const std::string& exception : Page().exceptions) {
            seen += "exception: " + exception + "\n";
        }
        if (seen.empty()) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << seen;
    }
};

// --- A reload ---------------------------------------------------------------

// Two rows scored, a peg of the third and a colour chosen: a reload shows
// the same board to the device pixel, the log says the game was resumed
// and its whole state, and the code is the same, as winning with it shows.
TEST_F(WebKeepTest, TwoRowsReloadedShowTheSameBoardAndTheSameCodeWins) {
    const bool webkit = Page().engine == Engine::kWebKit;
    ASSERT_TRUE(SetViewport(Page(), 1000, 700, webkit ? 1 : 2));
    ASSERT_TRUE(OpenGameForKeys());
    const std::optional<Code> code = StoredCode();
    ASSERT_TRUE(code) << "the new game is not kept: \"" << Stored() << "\"";
    const Code first = Shifted(*code, 1);
    const Code second{(*code)[0], Shifted(*code, 3)[1], (*code)[2], Shifted(*code, 5)[3]};
    Score score{};
    ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, 10, first, score));
    ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, 9, second, score));
    ASSERT_TRUE(Press({"d", "2"}));  // yellow into slot 2 of the third row
    ASSERT_TRUE(Press({"c"}));       // then blue chosen
    const Frame before = CaptureWindow(harness_);
    const std::optional<Picture> shot_before = Screenshot(Page());
    ASSERT_TRUE(shot_before) << Page().error;

    ASSERT_TRUE(ReloadShowing(before));
    const std::optional<Picture> shot_after = Screenshot(Page());
    ASSERT_TRUE(shot_after) << Page().error;
    ASSERT_EQ(shot_after->width, shot_before->width);
    ASSERT_EQ(shot_after->height, shot_before->height);
    EXPECT_TRUE(shot_after->pixels == shot_before->pixels)
        << "the screenshots differ at the device pixel";
    EXPECT_EQ(StoredCode(), code);
    const Frame board = harness_.board;
    for (const auto& [row, guess] : {std::pair{10, first}, std::pair{9, second}}) {
        const RowMarks marks = ReadRowMarks(before, board, row);
        EXPECT_EQ(marks.score, ScoreOf(*code, guess)) << "row " << row;
    }

    const std::string resumed = LastLogEntry();
    ASSERT_EQ(resumed.rfind(kResumed, 0), 0u) << resumed;
    EXPECT_NE(resumed.find("Chosen colour: blue. Row 3, now: empty, yellow, empty, empty."),
              std::string::npos)
        << resumed;
    ASSERT_TRUE(Press({"r"}));
    EXPECT_EQ(kResumed + LastLogEntry(), resumed) << "the resumed game is not told as r tells it";

    ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, 8, *code, score));
    EXPECT_EQ(score.exact, 4);
    const Frame won = CaptureWindow(harness_);
    EXPECT_EQ(ReadRevealedCode(won), code);
}

// --- An ended game ------------------------------------------------------------

struct EndedGame {
    const char* name;
    int wrong_rows;  // rows played that miss before the code: 10 loses
};

class WebKeepEndingTest : public WebKeepTest, public testing::WithParamInterface<EndedGame> {};

TEST_P(WebKeepEndingTest, AnEndedGameReloadedStaysEnded) {
    ASSERT_TRUE(OpenGameForKeys());
    const std::optional<Code> code = StoredCode();
    ASSERT_TRUE(code) << "the new game is not kept: \"" << Stored() << "\"";
    Score score{};
    for (int played = 0; played < GetParam().wrong_rows; ++played) {
        // Seven rows each wrong in every place, then the code with its last
        // peg wrong.
        const Code wrong =
            played < 7 ? Shifted(*code, played + 1)
                       : Code{(*code)[0], (*code)[1], (*code)[2], Shifted(*code, played - 6)[3]};
        ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, kRowCount - played, wrong, score));
    }
    if (GetParam().wrong_rows < kRowCount) {
        ASSERT_TRUE(
            PlayRow(harness_, Controls::kKeys, kRowCount - GetParam().wrong_rows, *code, score));
    }
    ASSERT_TRUE(AwaitAsleep());
    const Frame ended = CaptureWindow(harness_);
    ASSERT_EQ(ReadRevealedCode(ended), code);
    const std::string kept = Stored();

    ASSERT_TRUE(ReloadShowing(ended));
    // Only a new game is possible: a colour, a peg and a submit do nothing.
    ASSERT_TRUE(Press({"s", "1"}));
    ASSERT_TRUE(Press({"Return"}));
    EXPECT_EQ(Compare(CaptureWindow(harness_), ended).count, 0) << "the ended game took a move";
    EXPECT_EQ(Stored(), kept);
    ASSERT_TRUE(StartNewGame(harness_, Controls::kKeys));
    EXPECT_TRUE(std::regex_match(Stored(), kNewGameText)) << Stored();
}

INSTANTIATE_TEST_SUITE_P(Endings, WebKeepEndingTest,
                         testing::Values(EndedGame{"Won", 2}, EndedGame{"Lost", kRowCount}),
                         [](const testing::TestParamInfo<EndedGame>& info) {
                             return std::string(info.param.name);
                         });

// n, then a reload: the new game, its board empty.
TEST_F(WebKeepTest, NewGameThenReloadIsTheNewGame) {
    ASSERT_TRUE(OpenGameForKeys());
    const std::optional<Code> code = StoredCode();
    ASSERT_TRUE(code);
    Score score{};
    ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, 10, Shifted(*code, 2), score));
    ASSERT_TRUE(StartNewGame(harness_, Controls::kKeys));
    ASSERT_TRUE(AwaitAsleep());
    const std::string kept = Stored();
    EXPECT_TRUE(std::regex_match(kept, kNewGameText)) << kept;
    ASSERT_TRUE(Reload(Page())) << Page().error;
    ASSERT_EQ(AwaitPageStarted(Page(), kPageTimeout), "playing");
    EXPECT_TRUE(AwaitBoard(harness_));
    EXPECT_EQ(Stored(), kept);
}

// --- Back and Forward ---------------------------------------------------------

// The page has no unload handler, so Back and Forward bring back the page
// itself from the back/forward cache: the same document (a mark left in
// it is still there; pageshow says persisted), with no new load of the
// game, the board as it was, idle still asking for nothing, and play
// going on.
TEST_F(WebKeepTest, BackAndForwardRestoreThePageFromTheCache) {
    // Where no script can run before the page's, the counter goes in once
    // the game runs: it counts what is asked for after that all the same.
    const bool webkit = Page().engine == Engine::kWebKit;
    ASSERT_TRUE(webkit || AddStartScript(Page(), kRequestCounterScript));
    ASSERT_TRUE(OpenGameForKeys());
    ASSERT_TRUE(!webkit || Evaluate(Page(), kRequestCounterScript)) << Page().error;
    ASSERT_TRUE(Press({"s", "1"}));
    const Frame before = CaptureWindow(harness_);
    ASSERT_TRUE(Evaluate(Page(),
                         "window.zorvikStayed = true; window.zorvikShows = []; "
                         "addEventListener('pageshow', e => zorvikShows.push(e.persisted));"));
    const std::string away = harness_.web_server->url + "zorvik.svg";
    for (int trip = 1; trip <= 2; ++trip) {
        SCOPED_TRACE("trip " + std::to_string(trip));
        ASSERT_TRUE(Navigate(Page(), away)) << Page().error;
        ASSERT_TRUE(Evaluate(Page(), "history.back()"));
        // Chromium's DevTools say why, when they do not restore it.
        const bool refused = WaitUntil(
            Page(), [](const Browser& browser) { return !browser.cache_refusals.empty(); },
            std::chrono::milliseconds(500));
        EXPECT_FALSE(refused) << "not restored: " << testing::PrintToString(Page().cache_refusals);
        ASSERT_TRUE(AwaitTrue(
            Page(),
            "window.zorvikStayed === true && zorvikShows.length === " + std::to_string(trip),
            kPageTimeout))
            << "Back did not bring back the page itself: " << Page().error;
        const std::optional<json> persisted = Evaluate(Page(), "zorvikShows.every(shown => shown)");
        EXPECT_TRUE(persisted && persisted->get<bool>()) << "pageshow did not say persisted";
        ASSERT_TRUE(AwaitAsleep());
        EXPECT_EQ(Compare(CaptureWindow(harness_), before).count, 0);
    }
    ASSERT_TRUE(Evaluate(Page(), "window.zorvikRequests = 0"));
    std::this_thread::sleep_for(kIdleTime);
    const std::optional<json> requests = Evaluate(Page(), "window.zorvikRequests");
    ASSERT_TRUE(requests) << Page().error;
    // WebKitWebDriver sets a timer in the page for the script that reads it.
    const int driver_timers = webkit ? 1 : 0;
    EXPECT_EQ(requests->get<int>() - driver_timers, 0)
        << "timers, frames or messages asked for while idle";
    ASSERT_TRUE(Press({"d", "2"}));
    EXPECT_TRUE(AreaIs(CaptureWindow(harness_), SlotArea(1, kRowCount), PegColour(5)))
        << "a key after Back does not play";
}

// --- A killed browser ---------------------------------------------------------

// The processes below pid (children, their children, ...), from /proc.
std::vector<pid_t> Descendants(pid_t pid) {
    std::vector<pid_t> found{pid};
    for (std::size_t next = 0; next < found.size(); ++next) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            std::getline(stat, line);
            // pid (comm) state ppid ...: comm may hold spaces and parentheses.
            const std::size_t end = line.rfind(')');
            if (end == std::string::npos) {
                continue;
            }
            std::istringstream rest(line.substr(end + 2));
            std::string state;
            pid_t parent = 0;
            rest >> state >> parent;
            if (parent == found[next]) {
                found.push_back(std::stoi(name));
            }
        }
    }
    found.erase(found.begin());
    return found;
}

std::string CommandLineOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

// The processes that run the page: Chromium's renderers, Firefox's
// content processes for its tabs.
std::vector<pid_t> PageProcesses(const Browser& browser) {
    const bool firefox = browser.engine == Engine::kFirefox;
    std::vector<pid_t> page;
    for (const pid_t pid : Descendants(browser.pid)) {
        const std::string command = CommandLineOf(pid);
        const bool runs_pages = firefox ? command.find("-contentproc") != std::string::npos &&
                                              command.find(" tab") != std::string::npos
                                        : command.find("--type=renderer") != std::string::npos;
        if (runs_pages) {
            page.push_back(pid);
        }
    }
    return page;
}

// A move; a second later the page's processes killed with SIGKILL (no
// pagehide can run), the browser itself some seconds later, and the
// browser started again on the same profile: the move is there.
TEST_F(WebKeepTest, AMoveOutlivesTheBrowserKilled) {
    if (Page().engine == Engine::kWebKit) {
        GTEST_SKIP() << "WebKitWebDriver starts MiniBrowser on a data store of its own each time";
    }
    ASSERT_TRUE(OpenGameForKeys());
    ASSERT_TRUE(Press({"s", "1"}));
    const Frame moved = CaptureWindow(harness_);
    std::this_thread::sleep_for(kBeforeKillingThePage);
    const std::vector<pid_t> page = PageProcesses(Page());
    ASSERT_FALSE(page.empty()) << "no process of the page found";
    for (const pid_t pid : page) {
        kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(kBeforeKillingTheBrowser);
    for (const pid_t pid : Descendants(Page().pid)) {
        kill(pid, SIGKILL);
    }
    kill(Page().pid, SIGKILL);
    StopBrowser(Page());
    harness_.page_playing = false;
    harness_.browser.reset();

    std::string why;
    std::optional<Browser> again = StartBrowser(harness_.scratch, why, 0, ProfileUse::kKeep);
    ASSERT_TRUE(again) << why;
    harness_.browser.emplace(std::move(*again));
    ASSERT_TRUE(LaunchGame(harness_, {}));
    EXPECT_TRUE(AwaitShowing(moved));
}

// --- Damaged and refused storage ------------------------------------------------

struct Damaged {
    const char* name;
    const char* value;  // a JavaScript expression
};

const Damaged kDamaged[] = {
    {"nothing", "''"},
    {"cut short", "'zorvik1:3517:6:3516:3157,22'"},
    {"from a future version", "'zorvik2:3517:6:3516:3157,2288:playing'"},
    {"another site's data", R"js('{"guesses":["crane","slate"],"solution":"cigar"}')js"},
    {"a colour out of range", "'zorvik1:3517:9:3516:3157,2288:playing'"},
    {"eleven rows", "'zorvik1:3517:3:0000:' + Array(11).fill('1111').join(',') + ':lost'"},
    {"a board the rules cannot reach", "'zorvik1:3517:3:0000:3517,2288:won'"},
    {"not ASCII", "'zorvik1:3517:6:3516:3157,2288:playing\u00e9'"},
    {"megabytes long", "'zorvik1:' + '1'.repeat(1 << 20)"},
};

// Each damaged value gives a new game, replaced at once, with a clean
// console.
TEST_F(WebKeepTest, DamagedStoredValuesGiveANewGameWithACleanConsole) {
    ASSERT_TRUE(OpenGameForKeys());
    for (const Damaged& damaged : kDamaged) {
        SCOPED_TRACE(damaged.name);
        Page().console.clear();
        Page().exceptions.clear();
        ASSERT_TRUE(Evaluate(Page(), std::string("localStorage.setItem('zorvik-mind:' + "
                                                 "location.pathname, ") +
                                         damaged.value + ")"))
            << Page().error;
        ASSERT_TRUE(Reload(Page())) << Page().error;
        ASSERT_EQ(AwaitPageStarted(Page(), kPageTimeout), "playing");
        EXPECT_TRUE(AwaitBoard(harness_));
        ASSERT_TRUE(AwaitAsleep());
        EXPECT_TRUE(std::regex_match(Stored(), kNewGameText)) << "not replaced: " << Stored();
        EXPECT_EQ(LastLogEntry().rfind("New game", 0), 0u) << LastLogEntry();
        EXPECT_TRUE(ConsoleIsClean());
    }
}

struct Refusal {
    const char* name;
    const char* script;  // run before the page's own
};

const Refusal kRefusals[] = {
    {"blocked",
     "Object.defineProperty(window, 'localStorage', {get() {"
     " throw new DOMException('The storage is blocked.', 'SecurityError'); }});"},
    {"full",
     "Storage.prototype.setItem = function () {"
     " throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };"},
};

class WebKeepRefusalTest : public WebKeepTest, public testing::WithParamInterface<Refusal> {};

// Storage that throws: the game plays, and the console gets one warning
// line and nothing else.
TEST_P(WebKeepRefusalTest, TheGamePlaysWithOneWarning) {
    if (Page().engine == Engine::kWebKit) {
        GTEST_SKIP() << kNoStartScript;
    }
    ASSERT_TRUE(AddStartScript(Page(), GetParam().script));
    ASSERT_TRUE(OpenGameForKeys());
    Score score{};
    ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, 10, Code{1, 1, 2, 3}, score));
    ASSERT_TRUE(Press({"s", "2"}));
    EXPECT_TRUE(AreaIs(CaptureWindow(harness_), SlotArea(1, kRowCount - 1), PegColour(3)));
    std::vector<std::string> warnings;
    for (const ConsoleMessage& message : Page().console) {
        EXPECT_NE(message.level, "error") << message.text;
        if (message.level == "warning") {
            warnings.push_back(message.text);
        }
    }
    EXPECT_EQ(Page().exceptions, std::vector<std::string>{});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("The game cannot be kept in this browser"), std::string::npos)
        << warnings[0];
}

INSTANTIATE_TEST_SUITE_P(Storage, WebKeepRefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                             return std::string(info.param.name);
                         });

// --- Two copies of the page on one origin ---------------------------------------

// Each path keeps a game of its own; a folder and its index.html are one.
TEST_F(WebKeepTest, TwoPathsOnOneOriginKeepAGameEach) {
    ASSERT_TRUE(OpenGameForKeys());  // the page at the root, which the harness finds
    const std::string folder = harness_.scratch + "/two-copies";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directory_symlink(WebSiteFolder(), folder + "/one");
    std::filesystem::create_directory_symlink(WebSiteFolder(), folder + "/two");
    std::string why;
    std::optional<WebServer> server = StartWebServer(folder, harness_.scratch, why);
    ASSERT_TRUE(server) << why;
    StopWebServer(*harness_.web_server);
    harness_.web_server = server;

    const std::string one = server->url + "one/";
    const std::string two = server->url + "two/";
    ASSERT_TRUE(Navigate(Page(), one)) << Page().error;
    ASSERT_EQ(AwaitPageStarted(Page(), kPageTimeout), "playing");
    ASSERT_TRUE(AwaitBoard(harness_));
    ASSERT_TRUE(Press({"s", "1"}));
    const Frame first = CaptureWindow(harness_);

    ASSERT_TRUE(Navigate(Page(), two)) << Page().error;
    ASSERT_EQ(AwaitPageStarted(Page(), kPageTimeout), "playing");
    ASSERT_TRUE(AwaitBoard(harness_)) << "the second copy did not start a game of its own";
    ASSERT_TRUE(Press({"d", "4"}));
    const Frame second = CaptureWindow(harness_);

    ASSERT_TRUE(Navigate(Page(), one)) << Page().error;
    EXPECT_TRUE(AwaitShowing(first));
    ASSERT_TRUE(Navigate(Page(), two)) << Page().error;
    EXPECT_TRUE(AwaitShowing(second));
    // The folder's index by its name is the same page, the same game.
    ASSERT_TRUE(Navigate(Page(), one + "index.html")) << Page().error;
    EXPECT_TRUE(AwaitShowing(first));
}

}  // namespace
}  // namespace e2e
