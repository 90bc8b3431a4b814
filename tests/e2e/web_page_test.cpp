// What only the web page has: its scaling by whole device pixels, its
// idle page, its console, its end and playing again, its offline copy
// and installing, the files it fails to load, and its weight. The games
// themselves, by keys, clicks and taps, are the other end-to-end tests',
// run on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "play.h"
#include "waits.h"
#include "web_page_fixture.h"

namespace e2e {
namespace {

using nlohmann::json;

constexpr auto kIdleTime = std::chrono::seconds(10);
// The page and everything it loads, uncompressed, at the most.
constexpr std::uintmax_t kMostPageBytes = 200 * 1024;
// The fade's passes that change what shows (alpha 15 to 255), one a frame.
constexpr int kShownFadePasses = 17;
constexpr const char* kEndedMessage = "Zorvik Mind has ended. Press a key or click to play again.";
// What a first visit loads (and the service worker keeps)...
constexpr const char* kSiteFiles[] = {
    "index.html", "manifest.webmanifest", "service-worker.js", "zorvik.svg",
    "zorvik.js",  "zorvik.wasm",          "zorvik.data"};
// ... and the home screen's icons, fetched only to install the page.
constexpr const char* kInstallFiles[] = {"icon-192.png", "icon-512.png", "icon-maskable-512.png",
                                         "apple-touch-icon.png"};
// ... and each language's catalog and manifest, fetched only by a page in
// that language.
constexpr const char* kLanguageTags[] = {"de", "es", "fr", "it", "pl", "pt-BR", "ru"};

class WebPageTest : public WebPageFixture {
protected:
    // Composes red in slot 1 of the first row by keys: an input the
    // game answers at once.
    testing::AssertionResult PlaceRedByKeys() {
        if (!KeyDown(harness_.input, "s") || !KeyDown(harness_.input, "1")) {
            return testing::AssertionFailure() << "cannot press keys";
        }
        const Area slot = SlotArea(0, kRowCount);
        const bool shown = WaitForWindow(harness_, [&slot](const Frame& frame) {
                               return AreaIs(frame, slot, PegColour(3));
                           }).has_value();
        KeyUp(harness_.input, "1");
        KeyUp(harness_.input, "s");
        return shown ? testing::AssertionSuccess()
                     : testing::AssertionFailure() << "slot 1 does not show red";
    }
};

// --- Scaling ------------------------------------------------------------

struct Viewport {
    int css_width;
    int css_height;
    double ratio;  // device pixels per CSS pixel
};

// The largest whole number of device pixels per game pixel that fits
// the viewport (every viewport here has room for a whole board).
int ExpectedScale(const Viewport& viewport) {
    const int device = static_cast<int>(
        std::lround(std::min(viewport.css_width, viewport.css_height) * viewport.ratio));
    return std::max(1, device / kWindowSize);
}

// Every game pixel of the canvas that the viewport shows shows in the
// screenshot as an exact scale by scale square of its colour, with the
// board's corner on a whole device pixel.
testing::AssertionResult ShowsCrispAt(Browser& browser, const Frame& canvas, int scale) {
    const std::optional<json> rect =
        Evaluate(browser,
                 "(() => { const r = document.getElementById('canvas').getBoundingClientRect(); "
                 "return [r.left * devicePixelRatio, r.top * devicePixelRatio, "
                 "r.width * devicePixelRatio]; })()");
    const std::optional<Picture> shot = Screenshot(browser);
    if (!rect || !shot) {
        return testing::AssertionFailure() << browser.error;
    }
    const double left = (*rect)[0].get<double>();
    const double top = (*rect)[1].get<double>();
    const double width = (*rect)[2].get<double>();
    if (std::abs(width - kWindowSize * scale) > 0.01 || std::abs(left - std::round(left)) > 0.01 ||
        std::abs(top - std::round(top)) > 0.01) {
        return testing::AssertionFailure()
               << "the board is " << width << " device pixels wide at (" << left << ", " << top
               << "), not " << kWindowSize * scale << " on whole pixels";
    }
    const int x0 = static_cast<int>(std::lround(left));
    const int y0 = static_cast<int>(std::lround(top));
    const int shown_width = kWindowSize * scale;
    const int shown_height = kWindowSize * scale;
    if (x0 + shown_width > shot->width || y0 + shown_height > shot->height) {
        return testing::AssertionFailure() << "the board is cut by the window's edge";
    }
    return ShowsCanvasScaled(*shot, canvas, x0, y0, scale);
}

class WebPageScaleTest : public WebPageTest, public testing::WithParamInterface<Viewport> {};

// WebKitGTK's pixel ratio is its screen's, which WebDriver cannot change.
constexpr const char* kWebKitRatio = "WebKitGTK's pixel ratio is its X screen's, 1";
constexpr const char* kNoStartScript = "W3C WebDriver runs no script before the page's own";

TEST_P(WebPageScaleTest, ShowsEveryGamePixelAsASquareOfWholeDevicePixels) {
    const Viewport& viewport = GetParam();
    if (Page().engine == Engine::kWebKit && viewport.ratio != 1) {
        GTEST_SKIP() << kWebKitRatio;
    }
    ASSERT_TRUE(SetViewport(Page(), viewport.css_width, viewport.css_height, viewport.ratio));
    ASSERT_TRUE(OpenGame());
    EXPECT_TRUE(ShowsCrispAt(Page(), CaptureWindow(harness_), ExpectedScale(viewport)));
}

INSTANTIATE_TEST_SUITE_P(Viewports, WebPageScaleTest,
                         testing::Values(Viewport{1000, 700, 1}, Viewport{1000, 700, 2},
                                         Viewport{1000, 700, 3}, Viewport{1000, 1000, 1.5}),
                         [](const testing::TestParamInfo<Viewport>& info) {
                             return std::to_string(info.param.css_width) + "x" +
                                    std::to_string(info.param.css_height) + "At" +
                                    std::to_string(static_cast<int>(info.param.ratio * 10)) +
                                    "Tenths";
                         });

// A zoom changes the device pixel ratio without a resize; a resize the
// room. The board follows both with no reload.
TEST_F(WebPageTest, ScalesAgainOnZoomAndResize) {
    if (Page().engine == Engine::kWebKit) {
        GTEST_SKIP() << kWebKitRatio;
    }
    ASSERT_TRUE(SetViewport(Page(), 1000, 700, 1));
    ASSERT_TRUE(OpenGame());
    const Frame board = CaptureWindow(harness_);
    const int loads = Page().loads;
    for (const Viewport& viewport : {Viewport{1000, 700, 2}, Viewport{1600, 1100, 2}}) {
        ASSERT_TRUE(SetViewport(Page(), viewport.css_width, viewport.css_height, viewport.ratio));
        const int scale = ExpectedScale(viewport);
        ASSERT_TRUE(AwaitTrue(Page(),
                              "document.getElementById('canvas').getBoundingClientRect().width * "
                              "devicePixelRatio === " +
                                  std::to_string(kWindowSize * scale),
                              kPageTimeout))
            << "the board does not become " << scale << " device pixels a game pixel";
        EXPECT_TRUE(ShowsCrispAt(Page(), board, scale));
    }
    EXPECT_EQ(Page().loads, loads) << "the page was loaded again";
}

// --- The page at rest and awake -------------------------------------------

TEST_F(WebPageTest, IdlePageAsksForNothingAndAKeyWakesItAtOnce) {
    // Where no script can run before the page's, the counter goes in once
    // the game runs: it counts what is asked for after that all the same.
    const bool webkit = Page().engine == Engine::kWebKit;
    ASSERT_TRUE(webkit || AddStartScript(Page(), kRequestCounterScript));
    // The renderer's time in scripts: Chromium's DevTools alone tell it.
    const bool chromium = Page().engine == Engine::kChromium;
    ASSERT_TRUE(!chromium || Call(Page(), "Performance.enable"));
    ASSERT_TRUE(OpenGame());
    ASSERT_TRUE(!webkit || Evaluate(Page(), kRequestCounterScript)) << Page().error;
    ASSERT_TRUE(AwaitAsleep()) << "the game does not sleep for input";
    ASSERT_TRUE(Evaluate(Page(), "window.zorvikRequests = 0"));
    const std::optional<double> before = PageMetric(Page(), "ScriptDuration");
    std::this_thread::sleep_for(kIdleTime);
    const std::optional<double> after = PageMetric(Page(), "ScriptDuration");
    const std::optional<json> requests = Evaluate(Page(), "window.zorvikRequests");
    ASSERT_TRUE(requests) << Page().error;
    // WebKitWebDriver runs every script with a timer of its own for the
    // script's time limit, set through the page's setTimeout before the
    // script starts: the reading's own is counted there.
    const int driver_timers = webkit ? 1 : 0;
    EXPECT_EQ(requests->get<int>() - driver_timers, 0)
        << "timers, frames or messages asked for while idle";
    if (chromium) {
        ASSERT_TRUE(before && after);
        EXPECT_LT(*after - *before, 0.001)
            << "the idle page ran scripts for " << *after - *before << " s";
    }
    EXPECT_TRUE(PlaceRedByKeys());
}

// The browser window that shows the page.
std::optional<json> PageWindow(Browser& browser) {
    const std::optional<json> targets = CallBrowser(browser, "Target.getTargets");
    if (!targets) {
        return std::nullopt;
    }
    for (const json& target : (*targets)["targetInfos"]) {
        if (target["type"] == "page") {
            return CallBrowser(browser, "Browser.getWindowForTarget",
                               {{"targetId", target["targetId"]}});
        }
    }
    return std::nullopt;
}

// Hiding and showing the page are what minimising and restoring a window
// are, and in a whole game the console holds the game's lines alone.
TEST_F(WebPageTest, ConsoleHoldsTheGamesLinesAndTheActivationsAlone) {
    if (Page().engine != Engine::kChromium) {
        GTEST_SKIP() << "minimising the browser's window needs Chromium's DevTools";
    }
    ASSERT_TRUE(OpenGame());
    ASSERT_TRUE(PlaceRedByKeys());
    const std::optional<json> window = PageWindow(Page());
    ASSERT_TRUE(window) << Page().error;
    for (const char* state : {"minimized", "normal"}) {
        ASSERT_TRUE(CallBrowser(
            Page(), "Browser.setWindowBounds",
            {{"windowId", (*window)["windowId"]}, {"bounds", {{"windowState", state}}}}))
            << Page().error;
        ASSERT_TRUE(AwaitTrue(Page(),
                              std::string("document.visibilityState === '") +
                                  (state == std::string("normal") ? "visible" : "hidden") + "'",
                              kPageTimeout));
    }
    ASSERT_TRUE(PlaceRedByKeys());
    ASSERT_TRUE(WaitUntil(
        Page(), [](const Browser& browser) { return ConsoleText(browser, "log").size() > 0; },
        kPageTimeout));
    EXPECT_EQ(GameStdout(harness_), "App iconified\nApp activated\n");
    EXPECT_EQ(GameStderr(harness_), "");
    for (const ConsoleMessage& message : Page().console) {
        EXPECT_TRUE(message.source == "console" && message.level == "log")
            << message.source << " " << message.level << ": " << message.text;
    }
}

// Keeps every key-down the page sees, before anything of the page's own
// can stop or cancel it (the modifiers' own too, where WebDriver sends
// them as keys of their own).
constexpr const char* kKeyRecorder =
    "window.zorvikKeys = []; addEventListener('keydown', e => window.zorvikKeys.push(e), true);";

// A key pressed and let go with modifiers (the protocol's bits: Alt 1,
// Ctrl 2), as Input.dispatchKeyEvent sends them.
bool PressWith(Browser& browser, int modifiers, const std::string& letter) {
    if (browser.engine != Engine::kChromium) {
        // WebDriver's Alt and Control keys.
        const std::string modifier = (modifiers & 1) != 0 ? "\uE00A" : "\uE009";
        json keys = json::array();
        for (const auto& [type, value] : {std::pair{"keyDown", modifier}, {"keyDown", letter},
                                          {"keyUp", letter}, {"keyUp", modifier}}) {
            keys.push_back({{"type", type}, {"value", value}});
        }
        return PerformActions(
            browser, json::array({{{"type", "key"}, {"id", "keyboard"}, {"actions", keys}}}));
    }
    const std::string upper(1, static_cast<char>(letter[0] - 'a' + 'A'));
    for (const char* type : {"rawKeyDown", "keyUp"}) {
        if (!Call(browser, "Input.dispatchKeyEvent",
                  {{"type", type},
                   {"modifiers", modifiers},
                   {"key", letter},
                   {"code", "Key" + upper},
                   {"windowsVirtualKeyCode", static_cast<int>(upper[0])}})) {
            return false;
        }
    }
    return true;
}

TEST_F(WebPageTest, ShortcutsWithCtrlOrAltKeepTheirBrowserMeaning) {
    if (Page().engine == Engine::kWebKit) {
        GTEST_SKIP() << kNoStartScript;
    }
    ASSERT_TRUE(AddStartScript(Page(), kKeyRecorder));
    ASSERT_TRUE(OpenGame());
    ASSERT_TRUE(PointAtTitle(harness_));
    constexpr int kAlt = 1;
    constexpr int kCtrl = 2;
    // x chooses green and d yellow, when they reach the game.
    ASSERT_TRUE(PressWith(Page(), kCtrl, "x"));
    ASSERT_TRUE(PressWith(Page(), kAlt, "d"));
    // The game handles events in order: once this motion has lit the box,
    // both keys would have been handled.
    ASSERT_TRUE(MovePointer(harness_.input, harness_.window, kNewGameButton));
    const std::optional<Frame> lit = WaitForWindow(harness_, [](const Frame& frame) {
        return frame.At(kNewGameBoxPixel.x, kNewGameBoxPixel.y) == kButtonLitGrey;
    });
    ASSERT_TRUE(lit);
    EXPECT_TRUE(ShowsPeg(*lit, kSelectionIndicator, 1, PegLook::kPlain))
        << "a key with Ctrl or Alt reached the game";
    ASSERT_TRUE(PlaceRedByKeys());
    const std::optional<json> cancelled =
        Evaluate(Page(),
                 "window.zorvikKeys.filter(e => e.key !== 'Control' && e.key !== 'Alt')"
                 ".map(e => e.defaultPrevented)");
    ASSERT_TRUE(cancelled);
    ASSERT_GE(cancelled->size(), 3u);
    EXPECT_FALSE((*cancelled)[0].get<bool>()) << "Ctrl+X was cancelled";
    EXPECT_FALSE((*cancelled)[1].get<bool>()) << "Alt+D was cancelled";
    EXPECT_TRUE((*cancelled)[2].get<bool>()) << "the game's own key kept its browser meaning";
}

// --- The end, and playing again ------------------------------------------

struct Again {
    const char* name;
    bool by_key;  // false: a click on the board
};

class WebPageAgainTest : public WebPageTest, public testing::WithParamInterface<Again> {};

TEST_P(WebPageAgainTest, EscapeEndsTheGameSayingSoAndPlayingAgainStartsAfresh) {
    ASSERT_TRUE(OpenGame());
    ASSERT_TRUE(PointAtTitle(harness_));
    ASSERT_TRUE(KeyDown(harness_.input, "Escape"));
    const std::optional<Ending> ended = WaitForGameEnd(harness_);
    ASSERT_TRUE(KeyUp(harness_.input, "Escape"));
    ASSERT_TRUE(ended) << "the game is still running";
    EXPECT_EQ(ended->code, 0);
    EXPECT_EQ(PageMessage(Page()), kEndedMessage);
    // Text of the page, which the browser's find and a screen reader read.
    const std::optional<json> found =
        Evaluate(Page(), "document.body.innerText.includes(" + json(kEndedMessage).dump() + ")");
    EXPECT_TRUE(found && found->get<bool>());

    const int loads = Page().loads;
    ASSERT_TRUE(GetParam().by_key ? KeyDown(harness_.input, "a") && KeyUp(harness_.input, "a")
                                  : ClickAt(harness_.input, harness_.window, kTitleSpot));
    ASSERT_TRUE(WaitUntil(
        Page(), [loads](const Browser& browser) { return browser.loads > loads; }, kPageTimeout))
        << "the page does not start again";
    harness_.page_playing = true;
    ASSERT_EQ(AwaitPageStarted(Page(), kPageTimeout), "playing");
    EXPECT_TRUE(AwaitBoard(harness_));
    EXPECT_EQ(PageMessage(Page()), "");
    EXPECT_TRUE(PlaceRedByKeys());
}

INSTANTIATE_TEST_SUITE_P(Ways, WebPageAgainTest,
                         testing::Values(Again{"Key", true}, Again{"Click", false}),
                         [](const testing::TestParamInfo<Again>& info) {
                             return std::string(info.param.name);
                         });

// --- Screen readers -------------------------------------------------------

// The page as the browser's accessibility tree shows it to a screen
// reader (Accessibility.getFullAXTree), its nodes by id.
struct AccessibilityTree {
    std::map<std::string, json> nodes;
};

std::optional<AccessibilityTree> ReadAccessibilityTree(Browser& browser) {
    if (!Call(browser, "Accessibility.enable")) {
        return std::nullopt;
    }
    const std::optional<json> tree = Call(browser, "Accessibility.getFullAXTree");
    if (!tree || !tree->contains("nodes")) {
        return std::nullopt;
    }
    AccessibilityTree read;
    for (const json& node : (*tree)["nodes"]) {
        read.nodes[node["nodeId"].get<std::string>()] = node;
    }
    return read;
}

std::string ValueOf(const json& node, const char* field) {
    if (!node.contains(field) || !node[field].contains("value")) {
        return "";
    }
    const json& value = node[field]["value"];
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// The first node of role with name (any name when name is empty).
std::optional<json> FindNode(const AccessibilityTree& tree, const std::string& role,
                             const std::string& name = "") {
    for (const auto& [id, node] : tree.nodes) {
        if (ValueOf(node, "role") == role && (name.empty() || ValueOf(node, "name") == name)) {
            return std::optional<json>(std::in_place, node);
        }
    }
    return std::nullopt;
}

// Whether the node has the property name at value (as its JSON shows it).
bool HasProperty(const json& node, const std::string& name, const json& value) {
    for (const json& property : node.value("properties", json::array())) {
        if (property["name"] == name && property["value"]["value"] == value) {
            return true;
        }
    }
    return false;
}

// The page's message: a polite, atomic live region with no role of its
// own (a paragraph), so that an empty one is passed over.
std::optional<json> FindMessage(const AccessibilityTree& tree) {
    for (const auto& [id, node] : tree.nodes) {
        if (ValueOf(node, "role") == "paragraph" && HasProperty(node, "live", "polite") &&
            HasProperty(node, "atomic", true)) {
            return std::optional<json>(std::in_place, node);
        }
    }
    return std::nullopt;
}

// The text a node's static texts hold, in order.
std::string TextOf(const AccessibilityTree& tree, const json& node) {
    if (ValueOf(node, "role") == "StaticText") {
        return ValueOf(node, "name");
    }
    std::string text;
    if (node.contains("childIds")) {
        for (const json& child : node["childIds"]) {
            const auto found = tree.nodes.find(child.get<std::string>());
            if (found != tree.nodes.end()) {
                text += TextOf(tree, found->second);
            }
        }
    }
    return text;
}

// The entries of the page's log, as the tree shows them, oldest first.
std::vector<std::string> LogEntries(const AccessibilityTree& tree) {
    std::vector<std::string> entries;
    const std::optional<json> log = FindNode(tree, "log");
    if (!log || !log->contains("childIds")) {
        return entries;
    }
    for (const json& child : (*log)["childIds"]) {
        const auto found = tree.nodes.find(child.get<std::string>());
        if (found != tree.nodes.end()) {
            entries.push_back(TextOf(tree, found->second));
        }
    }
    return entries;
}

// Waits until the log's last entry, as the tree shows it, starts with
// start and ends with end; returns the last entry seen.
std::string AwaitLastLogEntry(Browser& browser, const std::string& start, const std::string& end) {
    const auto deadline = std::chrono::steady_clock::now() + kPageTimeout;
    std::string last;
    for (;;) {
        if (const std::optional<AccessibilityTree> tree = ReadAccessibilityTree(browser)) {
            const std::vector<std::string> entries = LogEntries(*tree);
            last = entries.empty() ? "" : entries.back();
            if (last.rfind(start, 0) == 0 && last.size() >= end.size() &&
                last.compare(last.size() - end.size(), end.size(), end) == 0) {
                return last;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return last;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

constexpr std::array<const char*, kColourCount> kColourNames{"black",  "white", "red",  "green",
                                                             "yellow", "blue",  "cyan", "magenta"};

std::string Pegs(const Code& code) {
    std::string text;
    for (int colour : code) {
        text += std::string(text.empty() ? "" : ", ") + kColourNames[colour - 1];
    }
    return text;
}

std::string RowStart(int number, const Code& guess) {
    return "Row " + std::to_string(number) + ": " + Pegs(guess) + ". ";
}

// The screenshot shows the canvas to the pixel and, around it, the
// page's background alone: neither the log nor the keys' description
// shows.
testing::AssertionResult ShowsOnlyTheCanvas(Browser& browser, const Frame& canvas) {
    if (testing::AssertionResult crisp = ShowsCrispAt(browser, canvas, 1); !crisp) {
        return crisp;
    }
    const std::optional<json> rect =
        Evaluate(browser,
                 "(() => { const r = document.getElementById('canvas').getBoundingClientRect(); "
                 "return [r.left, r.top]; })()");
    const std::optional<Picture> shot = Screenshot(browser);
    if (!rect || !shot) {
        return testing::AssertionFailure() << browser.error;
    }
    const int left = static_cast<int>(std::lround((*rect)[0].get<double>()));
    const int top = static_cast<int>(std::lround((*rect)[1].get<double>()));
    const Colour background{0x20, 0x20, 0x20};
    for (int y = 0; y < shot->height; ++y) {
        for (int x = 0; x < shot->width; ++x) {
            const bool on_canvas =
                x >= left && x < left + kWindowSize && y >= top && y < top + kWindowSize;
            if (!on_canvas && !(shot->At(x, y) == background)) {
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") shows "
                                                   << shot->At(x, y) << " beside the board";
            }
        }
    }
    return testing::AssertionSuccess();
}

// The page as a screen reader gets it. Only Chromium's DevTools show the
// accessibility tree: Firefox's WebDriver BiDi and WebKitWebDriver have
// no call that reads it.
class WebPageAccessibilityTest : public WebPageTest {
protected:
    void SetUp() override {
        const std::optional<Engine> engine = EngineOfRun();
        if (engine && *engine != Engine::kChromium) {
            GTEST_SKIP() << "the accessibility tree is read through Chromium's DevTools, which "
                         << EngineName(*engine) << " has not";
        }
        WebPageTest::SetUp();
    }
};

// The first node of role with the property name at value.
std::optional<json> FindNodeWith(const AccessibilityTree& tree, const std::string& role,
                                 const std::string& name, const json& value) {
    for (const auto& [id, node] : tree.nodes) {
        if (ValueOf(node, "role") == role && HasProperty(node, name, value)) {
            return std::optional<json>(std::in_place, node);
        }
    }
    return std::nullopt;
}

// The nearest ancestor of node with role; nullopt when none has it.
std::optional<json> AncestorWith(const AccessibilityTree& tree, const json& node,
                                 const std::string& role) {
    for (auto parent = tree.nodes.find(node.value("parentId", "")); parent != tree.nodes.end();
         parent = tree.nodes.find(parent->second.value("parentId", ""))) {
        if (ValueOf(parent->second, "role") == role) {
            return std::optional<json>(std::in_place, parent->second);
        }
    }
    return std::nullopt;
}

// The board as a screen reader finds it: the canvas an application named
// Board, and within it the focus, the game's application, named Zorvik
// Mind and holding the keys as its content (a screen reader keeps the keys
// for an application with a child to read, and announces the focus moving
// into the canvas's application). Neither is described: the keys are said
// from their live region as the game starts, whichever of the two the
// screen reader announces.
TEST_F(WebPageAccessibilityTest, TheCanvasIsAFocusedApplicationNamedWithItsKeys) {
    ASSERT_TRUE(OpenGame());
    const std::optional<AccessibilityTree> tree = ReadAccessibilityTree(Page());
    ASSERT_TRUE(tree) << Page().error;
    const std::optional<json> board = FindNodeWith(*tree, "application", "focused", true);
    ASSERT_TRUE(board) << "no focused application in the accessibility tree";
    EXPECT_EQ(ValueOf(*board, "name"), "Zorvik Mind");
    EXPECT_EQ(ValueOf(*board, "description"), "");
    const std::string content = TextOf(*tree, *board);
    for (const char* keys : {"a, z, s, x, d, c, f and v choose", "1 to 4 put the chosen colour",
                             "Return submits", "r says", "n starts a new game", "Escape quits"}) {
        EXPECT_NE(content.find(keys), std::string::npos) << keys << " in: " << content;
    }
    const std::optional<json> canvas = AncestorWith(*tree, *board, "application");
    ASSERT_TRUE(canvas) << "the focus is in no other application";
    // A name of its own, so that a screen reader announcing both
    // applications says neither name twice.
    EXPECT_EQ(ValueOf(*canvas, "name"), "Board");
    EXPECT_EQ(ValueOf(*canvas, "description"), "");
    // The end's and the failures' texts go into a live region there from
    // the start, which the screen reader reads out; no status role, which
    // a screen reader reading the page names even when it is empty.
    EXPECT_TRUE(FindMessage(*tree)) << "no live region for the page's message";
    EXPECT_FALSE(FindNode(*tree, "status")) << "a status, read out empty";
    ASSERT_TRUE(ShowsOnlyTheCanvas(Page(), harness_.board));
    ASSERT_TRUE(KeyDown(harness_.input, "Escape"));
    ASSERT_TRUE(WaitForGameEnd(harness_));
    ASSERT_TRUE(KeyUp(harness_.input, "Escape"));
    const std::optional<AccessibilityTree> ended = ReadAccessibilityTree(Page());
    ASSERT_TRUE(ended) << Page().error;
    const std::optional<json> message = FindMessage(*ended);
    ASSERT_TRUE(message);
    EXPECT_EQ(TextOf(*ended, *message), kEndedMessage);
}

// While the game still loads (its code held back by the server here), the
// focus is already in the board, on the canvas's application: a screen
// reader that finds a page loaded with no focus in it reads it out as a
// document, and may stay in its browse mode when the focus comes.
TEST_F(WebPageAccessibilityTest, TheCanvasHasTheFocusWhileTheGameLoads) {
    const std::string logs = harness_.scratch + "/late";
    std::filesystem::create_directory(logs);
    std::string why;
    const std::optional<WebServer> server =
        StartWebServerWithALateFile(WebSiteFolder(), logs, {"zorvik.wasm", kShowRoom}, why);
    ASSERT_TRUE(server) << why;
    const bool opened = Navigate(Page(), server->url);
    const std::string state = PageState(Page());
    const std::optional<AccessibilityTree> tree = ReadAccessibilityTree(Page());
    StopWebServer(*server);
    ASSERT_TRUE(opened) << Page().error;
    ASSERT_EQ(state, "loading");
    ASSERT_TRUE(tree) << Page().error;
    const std::optional<json> focused = FindNodeWith(*tree, "application", "focused", true);
    ASSERT_TRUE(focused) << "no focused application while the game loads";
    EXPECT_EQ(ValueOf(*focused, "name"), "Board");
}

// An entry equal to the one before is one a screen reader takes for a
// duplicate of its event and does not say: each differs from the one
// before, and is heard the same (a no-break space at its end).
TEST_F(WebPageAccessibilityTest, AnEntryEqualToTheOneBeforeDiffersFromItAndReadsTheSame) {
    ASSERT_TRUE(OpenGame());
    ASSERT_TRUE(Evaluate(Page(), "for (const s of ['Red.', 'Red.', 'Red.', 'Blue.', 'Red.']) "
                                 "Module.say(s);"));
    const std::optional<AccessibilityTree> tree = ReadAccessibilityTree(Page());
    ASSERT_TRUE(tree) << Page().error;
    std::vector<std::string> entries = LogEntries(*tree);
    ASSERT_GE(entries.size(), 5u);
    entries.erase(entries.begin(), entries.end() - 5);
    const std::vector<std::string> heard{"Red.", "Red.", "Red.", "Blue.", "Red."};
    const std::string no_break_space = "\u00a0";
    for (std::size_t index = 0; index < entries.size(); ++index) {
        std::string entry = entries[index];
        while (entry.size() >= no_break_space.size() &&
               entry.compare(entry.size() - no_break_space.size(), no_break_space.size(),
                             no_break_space) == 0) {
            entry.resize(entry.size() - no_break_space.size());
        }
        EXPECT_EQ(entry, heard[index]) << index;
        if (index > 0) {
            EXPECT_NE(entries[index], entries[index - 1]) << index;
        }
    }
}

TEST_F(WebPageAccessibilityTest, ATypedRowIsLoggedWithItsColoursAndMarkers) {
    ASSERT_TRUE(OpenGame());
    ASSERT_TRUE(PointAtTitle(harness_));
    EXPECT_EQ(AwaitLastLogEntry(Page(), "New game: ", "."),
              "New game: ten rows to find four pegs of eight colours.");
    const Code guess{3, 4, 6, 5};
    Score score{};
    ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, kRowCount, guess, score));
    const std::string markers = score.exact == kPegsPerRow
                                    ? "4 black. You win in 1 row."
                                    : std::to_string(score.exact) + " black, " +
                                          std::to_string(score.colour) + " white. 9 rows left.";
    EXPECT_EQ(AwaitLastLogEntry(Page(), RowStart(1, guess), markers), RowStart(1, guess) + markers);
    ASSERT_TRUE(ShowsOnlyTheCanvas(Page(), CaptureWindow(harness_)));

    // r says the whole state: the colour, the row now, the scored row.
    ASSERT_TRUE(KeyDown(harness_.input, "r") && KeyUp(harness_.input, "r"));
    const std::string again = AwaitLastLogEntry(Page(), "Chosen colour: yellow.", "white.");
    EXPECT_NE(again.find(RowStart(1, guess) + std::to_string(score.exact) + " black"),
              std::string::npos)
        << again;
}

TEST_F(WebPageAccessibilityTest, AWonGameEndsItsLogWithTheWin) {
    ASSERT_TRUE(OpenGame());
    ASSERT_TRUE(PointAtTitle(harness_));
    std::vector<Turn> turns;
    ASSERT_TRUE(BreakCode(harness_, Controls::kKeys, turns));
    const int rows = static_cast<int>(turns.size());
    const std::string end =
        "4 black. You win in " + std::to_string(rows) + (rows == 1 ? " row." : " rows.");
    EXPECT_EQ(AwaitLastLogEntry(Page(), RowStart(rows, turns.back().guess), end),
              RowStart(rows, turns.back().guess) + end);
}

TEST_F(WebPageAccessibilityTest, ALostGameEndsItsLogWithTheCode) {
    ASSERT_TRUE(OpenGame());
    ASSERT_TRUE(PointAtTitle(harness_));
    // Rows that fit no score shown so far, so that none breaks the code
    // but by chance; a game won so is played again.
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) {
            ASSERT_TRUE(StartNewGame(harness_, Controls::kKeys));
            ASSERT_TRUE(PointAtTitle(harness_));
        }
        std::vector<Code> candidates = AllCodes();
        bool won = false;
        Code guess{};
        for (int number = 1; number <= kRowCount && !won; ++number) {
            guess = WrongGuess(candidates, attempt * kRowCount + number);
            Score score{};
            ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, kRowCount + 1 - number, guess, score));
            candidates = KeepConsistent(candidates, guess, score);
            won = score.exact == kPegsPerRow;
        }
        if (won) {
            continue;
        }
        const std::optional<Frame> ended = WaitForWindow(
            harness_, [](const Frame& frame) { return ReadRevealedCode(frame).has_value(); });
        ASSERT_TRUE(ended) << "no revealed code";
        const std::string end = "You lose. The code was " + Pegs(*ReadRevealedCode(*ended)) + ".";
        const std::string last = AwaitLastLogEntry(Page(), RowStart(kRowCount, guess), end);
        EXPECT_EQ(last.rfind(RowStart(kRowCount, guess), 0), 0u) << last;
        EXPECT_EQ(last.substr(last.size() - std::min(last.size(), end.size())), end) << last;
        EXPECT_TRUE(ShowsOnlyTheCanvas(Page(), *ended));
        return;
    }
    FAIL() << kAttempts << " games in a row won by rows meant to miss";
}

TEST_F(WebPageAccessibilityTest, TheLogKeepsTheLastHundredEntries) {
    ASSERT_TRUE(OpenGame());
    // The page's Say, as the game calls it, a hundred and fifty times.
    ASSERT_TRUE(Evaluate(Page(), "for (let i = 1; i <= 150; ++i) Module.say('Entry ' + i + '.');"));
    const std::optional<AccessibilityTree> tree = ReadAccessibilityTree(Page());
    ASSERT_TRUE(tree) << Page().error;
    const std::vector<std::string> entries = LogEntries(*tree);
    ASSERT_EQ(entries.size(), 100u);
    EXPECT_EQ(entries.front(), "Entry 51.");
    EXPECT_EQ(entries.back(), "Entry 150.");
}

// --- Offline and installing -----------------------------------------------

// --- The player's language --------------------------------------------

// A string the page's expression gives; empty for anything else.
std::string EvaluateText(Browser& browser, const std::string& expression) {
    const std::optional<json> value = Evaluate(browser, expression);
    return value && value->is_string() ? value->get<std::string>() : "";
}

// The document's language, and whether the page fetched file.
std::string DocumentLanguage(Browser& browser) {
    return EvaluateText(browser, "document.documentElement.lang");
}

bool Fetched(Browser& browser, const std::string& file) {
    const std::optional<json> fetched = Evaluate(
        browser, "performance.getEntriesByType('resource').some(e => e.name.endsWith('/" + file +
                     "'))");
    return fetched && fetched->is_boolean() && fetched->get<bool>();
}

// A browser whose first language is French (with a region: fr-CA): the
// page in French, its document's language fr, the keys given in French
// and a row logged in French; only the French catalog fetched.
TEST_F(WebPageAccessibilityTest, ABrowserInFrenchPlaysInFrench) {
    ASSERT_TRUE(SetLanguages(Page(), "fr-CA,fr;q=0.9,en;q=0.8")) << Page().error;
    ASSERT_TRUE(OpenGame());
    ASSERT_TRUE(PointAtTitle(harness_));
    EXPECT_EQ(DocumentLanguage(Page()), "fr");
    EXPECT_EQ(AwaitLastLogEntry(Page(), "Nouvelle partie", "."),
              "Nouvelle partie : dix rangées pour trouver quatre pions parmi huit couleurs.");
    const std::optional<AccessibilityTree> tree = ReadAccessibilityTree(Page());
    ASSERT_TRUE(tree) << Page().error;
    const std::optional<json> board = FindNode(*tree, "application", "Zorvik Mind");
    ASSERT_TRUE(board);
    EXPECT_NE(TextOf(*tree, *board).find("Entrée valide une rangée complète"), std::string::npos)
        << TextOf(*tree, *board);
    const Code guess{3, 4, 6, 5};
    Score score{};
    ASSERT_TRUE(PlayRow(harness_, Controls::kKeys, kRowCount, guess, score));
    const std::string start = "Rangée 1 : rouge, vert, bleu, jaune. ";
    const std::string markers = score.exact == kPegsPerRow
                                    ? "Noirs : 4. Gagné en 1 rangée."
                                    : "Noirs : " + std::to_string(score.exact) + ", blancs : " +
                                          std::to_string(score.colour) + ". Il reste 9 rangées.";
    EXPECT_EQ(AwaitLastLogEntry(Page(), start, markers), start + markers);
    EXPECT_EQ(EvaluateText(Page(), "document.querySelector('meta[name=description]').content"),
              "Percez le code secret de quatre pions de couleur en dix rangées");
    EXPECT_TRUE(Fetched(Page(), "catalog.fr.json"));
    EXPECT_FALSE(Fetched(Page(), "catalog.de.json"));
    ASSERT_TRUE(KeyDown(harness_.input, "Escape"));
    ASSERT_TRUE(WaitForGameEnd(harness_));
    EXPECT_EQ(PageMessage(Page()),
              "Zorvik Mind est terminé. Appuyez sur une touche ou cliquez pour rejouer.");
}

// ?lang=pl chooses Polish over the browser's languages; a language with
// no catalog, or none asked for, is English, which fetches no catalog.
// Read off the page itself, so Firefox plays them too where it can set
// the one language asked for.
struct AskedLanguage {
    const char* name;
    const char* browser_languages;
    const char* argument;  // the page's ?lang=, as PageAddress takes it
    const char* document_language;
    const char* new_game;
};

class WebPageLanguageTest : public WebPageTest, public testing::WithParamInterface<AskedLanguage> {};

TEST_P(WebPageLanguageTest, TheLogIsInTheLanguageChosen) {
    const AskedLanguage& asked = GetParam();
    if (!SetLanguages(Page(), asked.browser_languages)) {
        GTEST_SKIP() << "the browser's languages cannot be set here: " << Page().error;
    }
    if (asked.argument[0] != '\0') {
        harness_.arguments = {asked.argument};
    }
    ASSERT_TRUE(OpenGame());
    EXPECT_EQ(DocumentLanguage(Page()), asked.document_language);
    const std::string first_entry = "document.querySelector('#log p') ? "
                                    "document.querySelector('#log p').textContent : ''";
    EXPECT_TRUE(AwaitTrue(Page(), "(" + first_entry + ") !== ''", kPageTimeout));
    EXPECT_EQ(EvaluateText(Page(), first_entry), asked.new_game);
    const bool english = std::string(asked.document_language) == "en";
    EXPECT_EQ(Fetched(Page(), std::string("catalog.") + asked.document_language + ".json"),
              !english);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, WebPageLanguageTest,
    testing::Values(
        AskedLanguage{"PolishAskedForOverFrench", "fr-FR", "--lang=pl", "pl",
                      "Nowa gra: dziesięć rzędów, by odgadnąć cztery kołki w ośmiu kolorach."},
        AskedLanguage{"BrazilianPortugueseForPortugal", "pt-PT", "", "pt-BR",
                      "Novo jogo: dez linhas para descobrir quatro pinos de oito cores."},
        AskedLanguage{"GermanForAustria", "de-AT", "", "de",
                      "Neues Spiel: zehn Reihen, um vier Stecker in acht Farben zu finden."},
        AskedLanguage{"TheFirstWithACatalog", "sv-SE,sv,ru", "", "ru",
                      "Новая игра: десять рядов, чтобы найти четыре фишки восьми цветов."},
        AskedLanguage{"EnglishBeforeAnother", "en-GB,de", "", "en",
                      "New game: ten rows to find four pegs of eight colours."},
        AskedLanguage{"NoCatalogIsEnglish", "sv-SE", "", "en",
                      "New game: ten rows to find four pegs of eight colours."},
        AskedLanguage{"AnUnknownLangIsEnglish", "de-DE", "--lang=xx", "en",
                      "New game: ten rows to find four pegs of eight colours."}),
    [](const testing::TestParamInfo<AskedLanguage>& info) { return std::string(info.param.name); });

TEST_F(WebPageTest, PlaysOfflineAfterOneVisitAndIsInstallable) {
    ASSERT_TRUE(OpenGame());
    ASSERT_TRUE(AwaitTrue(Page(), "!!navigator.serviceWorker.controller", kPageTimeout))
        << "no service worker keeps the page";
    // What the browser's installer finds wanting: Chromium's DevTools alone say.
    if (Page().engine == Engine::kChromium) {
        const std::optional<json> installability = Call(Page(), "Page.getInstallabilityErrors");
        ASSERT_TRUE(installability) << Page().error;
        EXPECT_EQ((*installability)["installabilityErrors"], json::array())
            << installability->dump();
    }

    // The network gone: nothing answers at the page's address any more.
    StopWebServer(*harness_.web_server);
    harness_.web_server.reset();
    ASSERT_TRUE(Reload(Page())) << Page().error;
    ASSERT_TRUE(AwaitTrue(Page(), "document.readyState === 'complete'", kPageTimeout));
    ASSERT_EQ(AwaitPageStarted(Page(), kPageTimeout), "playing") << PageMessage(Page());
    EXPECT_TRUE(AwaitBoard(harness_));
    EXPECT_TRUE(PlaceRedByKeys());
}

// Every icon the manifest and the page name for a home screen loads as a
// picture of the size it is said to be, and the maskable one fills its
// corners, which a launcher's mask may cut.
TEST_F(WebPageTest, HomeScreenIconsAreTheSizesTheySayAndTheMaskableOneFillsItsSquare) {
    ASSERT_TRUE(OpenGame());
    const std::optional<json> icons = Evaluate(Page(), R"js((async () => {
        const manifest = await (await fetch('manifest.webmanifest')).json();
        const touch = document.querySelector('link[rel="apple-touch-icon"]');
        const named = manifest.icons.filter(icon => icon.type === 'image/png')
            .concat([{src: touch.getAttribute('href'), sizes: touch.getAttribute('sizes'),
                      purpose: 'maskable'}]);
        const seen = [];
        for (const icon of named) {
            const picture = new Image();
            picture.src = icon.src;
            await picture.decode();
            const copy = new OffscreenCanvas(picture.naturalWidth, picture.naturalHeight)
                .getContext('2d');
            copy.drawImage(picture, 0, 0);
            seen.push({src: icon.src, sizes: icon.sizes, purpose: icon.purpose,
                       shown: picture.naturalWidth + 'x' + picture.naturalHeight,
                       cornerAlpha: copy.getImageData(0, 0, 1, 1).data[3]});
        }
        return seen;
    })())js");
    ASSERT_TRUE(icons) << Page().error;
    const std::vector<std::string> expected_sources{"icon-192.png", "icon-512.png",
                                                    "icon-maskable-512.png", "apple-touch-icon.png"};
    ASSERT_EQ(icons->size(), expected_sources.size()) << icons->dump();
    for (size_t i = 0; i < expected_sources.size(); ++i) {
        const json& icon = (*icons)[i];
        EXPECT_EQ(icon["src"], expected_sources[i]);
        EXPECT_EQ(icon["shown"], icon["sizes"]) << icon.dump();
        // A full icon keeps its rounded corners clear; a maskable one is opaque.
        EXPECT_EQ(icon["cornerAlpha"], icon["purpose"] == "maskable" ? 255 : 0) << icon.dump();
    }
}

// A shared link or a search result shows the page's description: the
// manifest's own sentence, the one description an installed copy shows.
TEST_F(WebPageTest, DescribesTheGameWithTheManifestsSentence) {
    ASSERT_TRUE(OpenGame());
    const std::optional<json> described = Evaluate(Page(), R"js((async () => {
        const manifest = await (await fetch('manifest.webmanifest')).json();
        const metas = document.querySelectorAll('meta[name="description"]');
        return {manifest: manifest.description,
                page: Array.from(metas, meta => meta.getAttribute('content'))};
    })())js");
    ASSERT_TRUE(described) << Page().error;
    EXPECT_EQ((*described)["manifest"], "Break the hidden code of four coloured pegs in ten rows");
    EXPECT_EQ((*described)["page"], json::array({(*described)["manifest"]})) << described->dump();
}

// --- Failures and weight ---------------------------------------------------

// A file of the page that does not come whole, and what the page says.
struct BrokenFile {
    const char* name;  // of the case
    const char* file;
    bool zeroed;  // false: the server does not have it; true: its bytes are all zero
    std::vector<std::string> messages;  // any of them
    // Or a message that starts with any of these.
    std::vector<std::string> message_starts = {};
};

bool Says(const BrokenFile& broken, const std::string& message) {
    const auto starts = [&message](const std::string& start) {
        return message.rfind(start, 0) == 0;
    };
    return std::find(broken.messages.begin(), broken.messages.end(), message) !=
               broken.messages.end() ||
           std::any_of(broken.message_starts.begin(), broken.message_starts.end(), starts);
}

void PrintTo(const BrokenFile& broken, std::ostream* out) { *out << broken.name; }

class WebPageFailureTest : public WebPageTest, public testing::WithParamInterface<BrokenFile> {};

// The page served with one of its files broken says which, and why, in
// words: it never stays blank.
TEST_P(WebPageFailureTest, NamesTheFileThatDidNotLoad) {
    const BrokenFile& broken = GetParam();
    const std::string site = harness_.scratch + "/site";
    std::filesystem::copy(WebSiteFolder(), site);
    const std::string path = site + "/" + broken.file;
    if (broken.zeroed) {
        const std::uintmax_t size = std::filesystem::file_size(path);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(size, '\0');
    } else {
        std::filesystem::remove(path);
    }
    std::string why;
    const std::string logs = harness_.scratch + "/broken";
    std::filesystem::create_directory(logs);
    const std::optional<WebServer> server = StartWebServer(site, logs, why);
    ASSERT_TRUE(server) << why;
    const bool opened = Navigate(Page(), server->url);
    AwaitTrue(Page(), "document.body.dataset.state === 'failed'", kPageTimeout);
    const std::string state = PageState(Page());
    const std::string message = PageMessage(Page());
    StopWebServer(*server);
    ASSERT_TRUE(opened) << Page().error;
    EXPECT_EQ(state, "failed");
    EXPECT_TRUE(Says(broken, message)) << "the page says \"" << message << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Files, WebPageFailureTest,
    testing::Values(
        BrokenFile{"NoData",
                   "zorvik.data",
                   false,
                   {"Zorvik Mind could not start: zorvik.data did not load (the server answered "
                    "404 File not found)."}},
        BrokenFile{"NoWebAssembly",
                   "zorvik.wasm",
                   false,
                   {"Zorvik Mind could not start: zorvik.wasm did not load (the server answered "
                    "404 File not found)."}},
        BrokenFile{"NoScript",
                   "zorvik.js",
                   false,
                   {"Zorvik Mind could not start: zorvik.js did not load."}},
        // Both pictures undecodable: emscripten 3.1 never starts the game,
        // and the page names the first the browser gives up on; later
        // releases start it, and it stops at its first picture, which
        // the page passes on.
        BrokenFile{
            "UndecodablePictures",
            "zorvik.data",
            true,
            {"Zorvik Mind could not start: zorvik.data holds board.png, which the browser "
             "could not decode.",
             "Zorvik Mind could not start: zorvik.data holds 14P_Copperplate_Blue.png, "
             "which the browser could not decode."},
            {"Zorvik Mind stopped: font didnt load: ", "Zorvik Mind stopped: Board didnt load: "}}),
    [](const testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

TEST_F(WebPageTest, WeighsAtMost200KiB) {
    std::uintmax_t total = 0;
    for (const char* name : kSiteFiles) {
        const std::string path = WebSiteFolder() + "/" + name;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        total += std::filesystem::file_size(path);
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(WebSiteFolder())) {
        ++files;
    }
    for (const char* name : kInstallFiles) {
        EXPECT_TRUE(std::filesystem::exists(WebSiteFolder() + "/" + name)) << name;
    }
    for (const char* tag : kLanguageTags) {
        for (const std::string& name : {std::string("catalog.") + tag + ".json",
                                       std::string("manifest.") + tag + ".webmanifest"}) {
            EXPECT_TRUE(std::filesystem::exists(WebSiteFolder() + "/" + name)) << name;
            EXPECT_EQ(ReadFile(WebSiteFolder() + "/service-worker.js").find(name),
                      std::string::npos)
                << name << " is kept at the first visit";
        }
    }
    EXPECT_EQ(files, std::size(kSiteFiles) + std::size(kInstallFiles) + 2 * std::size(kLanguageTags))
        << "the site holds files the page does not list";
    EXPECT_LE(total, kMostPageBytes) << "the page weighs " << total << " bytes";
    // The service worker's first-visit set leaves the icons to the installer.
    const std::string worker = ReadFile(WebSiteFolder() + "/service-worker.js");
    for (const char* name : kInstallFiles) {
        EXPECT_EQ(worker.find(name), std::string::npos) << name << " is kept at the first visit";
    }
}

// --- The fade ------------------------------------------------------------

// Notes, in every animation frame from the game's start, the colour of
// one canvas pixel, until the page has seen frames frames.
std::string FadeRecorder(Point pixel, int frames) {
    return "window.zorvikFade = [];"
           " const copy = new OffscreenCanvas(1, 1).getContext('2d', {willReadFrequently: true});"
           " (function look() {"
           " if (document.body && document.body.dataset.state === 'playing') {"
           "  copy.drawImage(document.getElementById('canvas'), " +
           std::to_string(pixel.x) + ", " + std::to_string(pixel.y) +
           ", 1, 1, 0, 0, 1, 1); const d = copy.getImageData(0, 0, 1, 1).data;"
           " window.zorvikFade.push(d[0] + d[1] + d[2]); }"
           " if (window.zorvikFade.length < " +
           std::to_string(frames) + ") requestAnimationFrame(look); })();";
}

TEST_F(WebPageTest, FadeShowsItsPassesOneAFrame) {
    if (Page().engine == Engine::kWebKit) {
        GTEST_SKIP() << kNoStartScript;
    }
    constexpr int kFrames = 60;
    const Point pixel = BrightestPixel(harness_.board);
    ASSERT_TRUE(AddStartScript(Page(), FadeRecorder(pixel, kFrames)));
    ASSERT_TRUE(OpenGame());
    ASSERT_TRUE(
        AwaitTrue(Page(), "window.zorvikFade.length >= " + std::to_string(kFrames), kPageTimeout));
    const std::vector<int> seen = Evaluate(Page(), "window.zorvikFade")->get<std::vector<int>>();
    const Colour final_colour = harness_.board.At(pixel.x, pixel.y);
    const int last = final_colour.red + final_colour.green + final_colour.blue;
    // From the first frame that shows the board to the first that shows
    // it whole.
    const auto first_shown =
        std::find_if(seen.begin(), seen.end(), [](int sum) { return sum > 0; });
    const auto whole = std::find(first_shown, seen.end(), last);
    ASSERT_NE(whole, seen.end()) << "the fade never showed the board whole";
    EXPECT_GE(whole - first_shown + 1, kShownFadePasses - 1)
        << "the fade's passes shared frames: " << testing::PrintToString(seen);
}

}  // namespace
}  // namespace e2e
