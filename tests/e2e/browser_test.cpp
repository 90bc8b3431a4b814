// The browser rig on a page of its own, without the game: a 480 by 480
// canvas that paints a known picture, scaled by CSS without smoothing,
// and writes down every input event it gets as the page sees it.
#include "e2e/browser.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "e2e/canvas_capture.h"
#include "e2e/web_input.h"
#include "e2e/waits.h"
#include "e2e/web_server.h"

namespace e2e {
namespace {

using nlohmann::json;

constexpr auto kPaintTimeout = kShowRoom;
constexpr auto kEventTimeout = kAnswerRoom;
// Where the canvas lies in the viewport, in CSS pixels, and the margin
// of page background around it.
constexpr int kCanvasLeft = 13;
constexpr int kCanvasTop = 7;
constexpr int kMargin = 20;
constexpr Colour kBackground{40, 40, 40};

// The picture the page paints: neighbours differ in blue by all of 255,
// so any smoothing of the scaled canvas shows, and no two pixels of a
// 256 by 256 square are the same.
Colour PatternAt(int x, int y) {
    return {static_cast<std::uint8_t>(x & 0xff), static_cast<std::uint8_t>(y & 0xff),
            static_cast<std::uint8_t>((x + y) % 2 == 0 ? 0 : 255)};
}

Frame PatternFrame() {
    Frame frame;
    for (int y = 0; y < kWindowSize; ++y) {
        for (int x = 0; x < kWindowSize; ++x) {
            frame.pixels.push_back(PatternAt(x, y));
        }
    }
    return frame;
}

// The page. Its query gives the canvas's CSS width (and height) in
// pixels. It writes down each event with the canvas pixel under the
// event's client point, found as a page that scales its canvas finds it:
// the point's offset from the canvas times canvas pixels per CSS pixel,
// rounded down.
const char* const kPage = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>rig</title><link rel="icon" href="data:,">
<style>
  body { margin: 0; background: rgb(40, 40, 40); }
  canvas { position: absolute; left: 13px; top: 7px; image-rendering: pixelated; }
</style></head>
<body><canvas id="canvas" width="480" height="480"></canvas>
<script>
  const canvas = document.getElementById('canvas');
  const width = new URLSearchParams(location.search).get('width') || '960';
  canvas.style.width = canvas.style.height = width + 'px';
  // Kept in memory, as the game's page keeps its own canvas.
  const context = canvas.getContext('2d', {willReadFrequently: true});
  const picture = context.createImageData(480, 480);
  for (let y = 0; y < 480; ++y) {
    for (let x = 0; x < 480; ++x) {
      const at = (y * 480 + x) * 4;
      picture.data.set([x & 255, y & 255, (x + y) % 2 === 0 ? 0 : 255, 255], at);
    }
  }
  context.putImageData(picture, 0, 0);
  window.seen = [];
  function pixel(point) {
    const rect = canvas.getBoundingClientRect();
    return {x: Math.floor((point.clientX - rect.left) * canvas.width / rect.width),
            y: Math.floor((point.clientY - rect.top) * canvas.height / rect.height)};
  }
  for (const type of ['keydown', 'keypress', 'keyup']) {
    document.addEventListener(type, event => seen.push({type, key: event.key, code: event.code,
        keyCode: event.keyCode, charCode: event.charCode}));
  }
  for (const type of ['mousedown', 'mouseup']) {
    canvas.addEventListener(type, event => seen.push({type, button: event.button, ...pixel(event)}));
  }
  // Handled touches bring no mouse events after them, as in the game.
  for (const type of ['touchstart', 'touchend']) {
    canvas.addEventListener(type, event => {
      event.preventDefault();
      seen.push({type, ...pixel(event.changedTouches[0])});
    });
  }
  window.painted = true;
</script></body></html>
)html";

// A page at a device pixel ratio, its canvas shown at so many device
// pixels a game pixel.
struct Scaling {
    double device_pixel_ratio;
    int device_pixels_per_game_pixel;
    int CssWidth() const {
        return static_cast<int>(kWindowSize * device_pixels_per_game_pixel / device_pixel_ratio);
    }
};

std::ostream& operator<<(std::ostream& out, const Scaling& scaling) {
    return out << "ratio " << scaling.device_pixel_ratio << ", "
               << scaling.device_pixels_per_game_pixel << " device pixels a game pixel";
}

class BrowserTest : public testing::Test {
public:
    // The events the page has seen since it was last asked, in order.
    json TakeSeen() {
        const std::optional<json> seen = Evaluate(
            *browser_, "(() => { const seen = window.seen; window.seen = []; return seen; })()");
        return seen ? *seen : json("cannot read the page's events: " + browser_->error);
    }

protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zorvik-browser-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
        const std::string site = scratch_ + "/site";
        std::filesystem::create_directory(site);
        std::ofstream(site + "/index.html") << kPage;
        std::string why;
        server_ = StartWebServer(site, scratch_, why);
        ASSERT_TRUE(server_) << why;
        browser_ = StartBrowser(scratch_, why);
        ASSERT_TRUE(browser_) << why;
    }

    void TearDown() override {
        if (browser_) {
            StopBrowser(*browser_);
        }
        if (server_) {
            StopWebServer(*server_);
        }
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }

    // Shows the page as scaling asks, once it has painted.
    testing::AssertionResult Open(const Scaling& scaling) {
        const int css_width = scaling.CssWidth();
        if (!SetViewport(*browser_, kCanvasLeft + css_width + kMargin,
                         kCanvasTop + css_width + kMargin, scaling.device_pixel_ratio) ||
            !Navigate(*browser_, server_->url + "index.html?width=" + std::to_string(css_width)) ||
            !AwaitTrue(*browser_, "window.painted === true", kPaintTimeout)) {
            return testing::AssertionFailure() << browser_->error;
        }
        return testing::AssertionSuccess();
    }

    std::string scratch_;
    std::optional<WebServer> server_;
    std::optional<Browser> browser_;
};

// Every scaling the game's page may show its board at: a whole number
// of device pixels a game pixel, on screens of ratio 1, 2 and 3.
const Scaling kScalings[] = {{1, 1}, {1, 2}, {2, 2}, {2, 4}, {3, 3}, {3, 2}};

// A mouse event's client point is in whole CSS pixels, so the pointer
// reaches every game pixel only where a CSS pixel is no larger than one.
bool EveryPixelReachable(const Scaling& scaling) { return scaling.CssWidth() >= kWindowSize; }

json KeyEvent(const char* type, const char* key, const char* code, int key_code, int char_code) {
    return {{"type", type},
            {"key", key},
            {"code", code},
            {"keyCode", key_code},
            {"charCode", char_code}};
}

// Each key down and up: the page sees keydown, keypress for a key that
// types, and keyup, with the codes a real keyboard gives.
void ExpectKeysSeen(BrowserTest& test, WebInput& input) {
    struct Case {
        const char* name;  // as xdotool names it
        const char* key;
        const char* code;
        int key_code;
        int char_code;  // 0: the key types nothing, so no keypress
    };
    const Case cases[] = {
        {"a", "a", "KeyA", 65, 97},           {"v", "v", "KeyV", 86, 118},
        {"1", "1", "Digit1", 49, 49},         {"4", "4", "Digit4", 52, 52},
        {"Return", "Enter", "Enter", 13, 13}, {"Escape", "Escape", "Escape", 27, 0}};
    for (const Case& key : cases) {
        ASSERT_TRUE(SendWebInput(input, {"keydown", key.name})) << input.browser->error;
        ASSERT_TRUE(SendWebInput(input, {"keyup", key.name})) << input.browser->error;
        json expected = json::array({KeyEvent("keydown", key.key, key.code, key.key_code, 0)});
        if (key.char_code != 0) {
            expected.push_back(
                KeyEvent("keypress", key.key, key.code, key.char_code, key.char_code));
        }
        expected.push_back(KeyEvent("keyup", key.key, key.code, key.key_code, 0));
        EXPECT_EQ(test.TakeSeen(), expected) << key.name;
    }
}

// A click and a tap at game pixels at the canvas's corners and inside it
// reach the page at that very pixel.
void ExpectPointingSeen(BrowserTest& test, WebInput& input) {
    const Point aimed_at[] = {{0, 0}, {479, 0}, {0, 479}, {479, 479}, {115, 421}, {240, 17}};
    for (const Point at : aimed_at) {
        const std::string x = std::to_string(at.x);
        const std::string y = std::to_string(at.y);
        ASSERT_TRUE(SendWebInput(input, {"mousemove", "--window", "1", x, y, "click", "1"}))
            << input.browser->error;
        ASSERT_TRUE(SendWebInput(input, {"tap", x, y})) << input.browser->error;
        const json expected = json::array({
            {{"type", "mousedown"}, {"button", 0}, {"x", at.x}, {"y", at.y}},
            {{"type", "mouseup"}, {"button", 0}, {"x", at.x}, {"y", at.y}},
            {{"type", "touchstart"}, {"x", at.x}, {"y", at.y}},
            {{"type", "touchend"}, {"x", at.x}, {"y", at.y}},
        });
        EXPECT_EQ(test.TakeSeen(), expected) << "game pixel " << x << ", " << y;
    }
}

// What WebKitGTK's WebDriver does otherwise: Escape brings a keypress
// of char code 27, a finger's actions come as a mouse's, and a right
// button's mouseup says button 0.
constexpr const char* kWebKitInput =
    "WebKitGTK's WebDriver gives Escape a keypress, a finger a mouse's events, and a right "
    "button's release button 0";

TEST_F(BrowserTest, InputReachesThePageAsAimedAtEveryScaling) {
    if (browser_->engine == Engine::kWebKit) {
        GTEST_SKIP() << kWebKitInput;
    }
    for (const Scaling& scaling : kScalings) {
        if (!EveryPixelReachable(scaling)) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << scaling);
        ASSERT_TRUE(Open(scaling));
        WebInput input{&*browser_};
        ExpectKeysSeen(*this, input);
        ExpectPointingSeen(*this, input);
    }
}

// Whether every device pixel of the canvas in picture shows its game
// pixel's colour, and the canvas starts and ends where it should.
testing::AssertionResult ShowsSharpSquares(const Picture& picture, const Scaling& scaling) {
    const int ratio = static_cast<int>(scaling.device_pixel_ratio);
    const int side = scaling.CssWidth() * ratio;
    const int left = kCanvasLeft * ratio;
    const int top = kCanvasTop * ratio;
    if (picture.width != (kCanvasLeft + scaling.CssWidth() + kMargin) * ratio ||
        picture.height != (kCanvasTop + scaling.CssWidth() + kMargin) * ratio) {
        return testing::AssertionFailure()
               << "the picture is " << picture.width << " by " << picture.height;
    }
    for (const Point outside : {Point{left - 1, top}, Point{left, top - 1}, Point{left + side, top},
                                Point{left, top + side}}) {
        if (!(picture.At(outside.x, outside.y) == kBackground)) {
            return testing::AssertionFailure()
                   << "device pixel " << outside.x << ", " << outside.y << " is not background";
        }
    }
    const int square = scaling.device_pixels_per_game_pixel;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const Colour expected = PatternAt(x / square, y / square);
            if (!(picture.At(left + x, top + y) == expected)) {
                return testing::AssertionFailure()
                       << "device pixel " << x << ", " << y << " of the canvas shows "
                       << picture.At(left + x, top + y) << ", not " << expected;
            }
        }
    }
    return testing::AssertionSuccess();
}

TEST_F(BrowserTest, ScreenshotShowsEveryCanvasPixelAsASharpSquare) {
    for (const Scaling& scaling : kScalings) {
        if (browser_->engine == Engine::kWebKit && scaling.device_pixel_ratio != 1) {
            continue;  // WebKitGTK's ratio is its X screen's, 1
        }
        SCOPED_TRACE(testing::Message() << scaling);
        ASSERT_TRUE(Open(scaling));
        const std::optional<Picture> picture = Screenshot(*browser_);
        ASSERT_TRUE(picture) << browser_->error;
        EXPECT_TRUE(ShowsSharpSquares(*picture, scaling));
    }
}

TEST_F(BrowserTest, CanvasReadGivesExactlyThePaintedPixelsOfAWholeCanvas) {
    ASSERT_TRUE(Open(browser_->engine == Engine::kWebKit ? Scaling{1, 2} : Scaling{2, 2}));
    const std::optional<Frame> frame = CaptureCanvas(*browser_);
    ASSERT_TRUE(frame) << browser_->error;
    const Difference difference = Compare(*frame, PatternFrame());
    EXPECT_EQ(difference.count, 0)
        << "first at " << difference.first_x << ", " << difference.first_y;
    ASSERT_TRUE(Evaluate(*browser_, "canvas.width = 240")) << browser_->error;
    EXPECT_FALSE(CaptureCanvas(*browser_));
    EXPECT_NE(browser_->error.find("240 by 480"), std::string::npos) << browser_->error;
    ASSERT_TRUE(Evaluate(*browser_, "canvas.remove()")) << browser_->error;
    EXPECT_FALSE(CaptureCanvas(*browser_));
    EXPECT_NE(browser_->error.find("no canvas"), std::string::npos) << browser_->error;
}

TEST_F(BrowserTest, ConsoleMessagesAndExceptionsAreKept) {
    ASSERT_TRUE(Open({1, 1}));
    ASSERT_TRUE(Evaluate(*browser_,
                         "console.log('rig says', 42); console.warn('rig warns');"
                         "console.error('rig errs'); setTimeout(() => { throw new "
                         "Error('rig throws'); })"))
        << browser_->error;
    ASSERT_TRUE(WaitUntil(
        *browser_, [](const Browser& seen) { return !seen.exceptions.empty(); }, kEventTimeout))
        << browser_->error;
    std::vector<std::pair<std::string, std::string>> calls;
    for (const ConsoleMessage& message : browser_->console) {
        if (message.source == "console") {
            calls.emplace_back(message.level, message.text);
        }
    }
    const std::vector<std::pair<std::string, std::string>> expected{
        {"log", "rig says 42"}, {"warning", "rig warns"}, {"error", "rig errs"}};
    EXPECT_EQ(calls, expected);
    ASSERT_EQ(browser_->exceptions.size(), 1u);
    EXPECT_NE(browser_->exceptions[0].find("Error: rig throws"), std::string::npos)
        << browser_->exceptions[0];
}

TEST_F(BrowserTest, EvaluateGivesValuesAndExceptions) {
    ASSERT_TRUE(Open({1, 1}));
    EXPECT_EQ(Evaluate(*browser_, "[1 + 1, 'two', {three: 3}]"),
              json::parse(R"([2, "two", {"three": 3}])"));
    EXPECT_EQ(Evaluate(*browser_, "new Promise(done => setTimeout(() => done(4), 10))"), json(4));
    EXPECT_EQ(Evaluate(*browser_, "undefined"), json());
    EXPECT_FALSE(Evaluate(*browser_, "noSuchName"));
    EXPECT_NE(browser_->error.find("ReferenceError"), std::string::npos) << browser_->error;
    EXPECT_FALSE(Evaluate(*browser_, "Promise.reject(new Error('refused'))"));
    EXPECT_NE(browser_->error.find("refused"), std::string::npos) << browser_->error;
}

TEST_F(BrowserTest, PageDoesNotLoadOfflineNorFromAStoppedServer) {
    if (browser_->engine != Engine::kChromium) {
        GTEST_SKIP() << "the network's emulation and its error names are Chromium's";
    }
    ASSERT_TRUE(Open({1, 1}));
    const std::string url = server_->url + "index.html";
    ASSERT_TRUE(SetOffline(*browser_, true)) << browser_->error;
    EXPECT_FALSE(Navigate(*browser_, url));
    EXPECT_NE(browser_->error.find("ERR_INTERNET_DISCONNECTED"), std::string::npos)
        << browser_->error;
    ASSERT_TRUE(SetOffline(*browser_, false)) << browser_->error;
    EXPECT_TRUE(Navigate(*browser_, url)) << browser_->error;
    StopWebServer(*server_);
    server_.reset();
    EXPECT_FALSE(Navigate(*browser_, url));
    EXPECT_NE(browser_->error.find("ERR_CONNECTION_REFUSED"), std::string::npos) << browser_->error;
}

TEST_F(BrowserTest, XdotoolCommandsAreReadAsXdotoolReadsThem) {
    if (browser_->engine == Engine::kWebKit) {
        GTEST_SKIP() << kWebKitInput;
    }
    ASSERT_TRUE(Open({1, 1}));
    WebInput input{&*browser_};
    ASSERT_TRUE(SendWebInput(input, {"mousemove", "7", "9", "click", "--repeat", "2", "--delay",
                                     "10", "3", "keydown", "--delay", "10", "z", "keyup", "z"}))
        << browser_->error;
    const json press{{"type", "mousedown"}, {"button", 2}, {"x", 7}, {"y", 9}};
    const json release{{"type", "mouseup"}, {"button", 2}, {"x", 7}, {"y", 9}};
    EXPECT_EQ(TakeSeen(),
              json::array({press, release, press, release, KeyEvent("keydown", "z", "KeyZ", 90, 0),
                           KeyEvent("keypress", "z", "KeyZ", 122, 122),
                           KeyEvent("keyup", "z", "KeyZ", 90, 0)}));
    // Nothing of a command line with a command the browser cannot send
    // reaches the page.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"keydown", "a", "keydown", "F1"},
             {"keydown", "a", "type", "abc"},
             {"keydown", "a", "mousemove", "10"},
             {"keydown", "a", "mousemove", "10", "ten"},
             {"keydown", "a", "click", "9"},
             {"keydown", "a", "click", "--repeat", "many", "1"}}) {
        EXPECT_FALSE(SendWebInput(input, args)) << args[2] << " " << args[3];
    }
    EXPECT_EQ(TakeSeen(), json::array());
}

}  // namespace
}  // namespace e2e
