// The page on phones, tablets and screens of any pixel ratio: laid out
// at the device's width with no zoom, the whole board on the screen,
// centred, at the largest whole number of device pixels a game pixel,
// each game pixel a square of exactly its colour, and taps playing. Each
// case is a browser of its own, at the screen's own ratio: an emulated
// ratio resamples what is drawn, which no real screen does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "harness.h"
#include "play.h"
#include "waits.h"

namespace e2e {
namespace {

using nlohmann::json;

constexpr auto kPageTimeout = kShowRoom;

struct Screenful {
    const char* name;
    int css_width;
    int css_height;
    double ratio;  // the screen's own device pixels per CSS pixel
    bool mobile;   // a phone's or tablet's viewport, with touch; else a desktop's
};

void PrintTo(const Screenful& screen, std::ostream* out) { *out << screen.name; }

// The device pixels a game pixel is shown at: the largest whole number
// that fits, or 0 where none does and the board is shrunk.
int ExpectedScale(const Screenful& screen) {
    const double device = std::min(screen.css_width, screen.css_height) * screen.ratio;
    return static_cast<int>(std::lround(device)) / kWindowSize;
}

// The device pixels a side of the board shows at.
int ExpectedSide(const Screenful& screen) {
    const int scale = ExpectedScale(screen);
    return scale > 0 ? scale * kWindowSize
                     : static_cast<int>(
                           std::lround(std::min(screen.css_width, screen.css_height) * screen.ratio));
}

class WebScreenTest : public testing::Test {
protected:
    testing::AssertionResult SetUpAt(double ratio) {
        if (!UsesWeb()) {
            return testing::AssertionSuccess();
        }
        harness_.browser_ratio = ratio;
        return SetUpHarness(harness_, true);
    }
    void TearDown() override { TearDownHarness(harness_); }

    Browser& Page() { return *harness_.browser; }

    testing::AssertionResult Show(const Screenful& screen) {
        const bool shown = screen.mobile
                               ? SetMobileViewport(Page(), screen.css_width, screen.css_height)
                               : SetViewport(Page(), screen.css_width, screen.css_height, 0);
        return shown ? testing::AssertionSuccess() : testing::AssertionFailure() << Page().error;
    }

    testing::AssertionResult OpenGame() {
        if (testing::AssertionResult started = StartGameWindow(harness_); !started) {
            return started;
        }
        return AwaitBoard(harness_);
    }

    // Once the board has its side for screen (a turn scales it on the
    // page's resize, which comes a moment after the new size).
    testing::AssertionResult AwaitSide(const Screenful& screen) {
        if (!AwaitTrue(Page(),
                       "Math.round(document.getElementById('canvas').getBoundingClientRect()"
                       ".width * devicePixelRatio) === " +
                           std::to_string(ExpectedSide(screen)),
                       kPageTimeout)) {
            return testing::AssertionFailure() << Page().error;
        }
        return testing::AssertionSuccess();
    }

    // Until the page has placed the board in the middle of its viewport:
    // a turn that keeps the board's side (390 by 844 and 844 by 390 at 3
    // are both 960 device pixels) is only seen by the position, which the
    // page sets when the resize event reaches it.
    testing::AssertionResult AwaitCentred() {
        if (!AwaitTrue(Page(),
                       "(() => { const board = document.getElementById('canvas')"
                       ".getBoundingClientRect(); const page = document.documentElement;"
                       " return Math.abs(page.clientWidth - board.right - board.left) *"
                       " devicePixelRatio <= 1.01 && Math.abs(page.clientHeight - board.bottom -"
                       " board.top) * devicePixelRatio <= 1.01; })()",
                       kPageTimeout)) {
            return testing::AssertionFailure() << Page().error;
        }
        return testing::AssertionSuccess();
    }

    Harness harness_;
};

// The page is laid out at the screen's width and height at a zoom of 1,
// and scrolls neither way.
testing::AssertionResult LaidOutAtDeviceWidth(Browser& browser, const Screenful& screen) {
    const std::optional<json> layout = Evaluate(
        browser,
        "[document.documentElement.clientWidth, document.documentElement.clientHeight,"
        " visualViewport.scale, document.documentElement.scrollWidth,"
        " document.documentElement.scrollHeight, devicePixelRatio]");
    if (!layout) {
        return testing::AssertionFailure() << browser.error;
    }
    const json expected = json::array(
        {screen.css_width, screen.css_height, 1, screen.css_width, screen.css_height, screen.ratio});
    if (*layout != expected) {
        return testing::AssertionFailure()
               << "width, height, zoom, scroll width, scroll height and ratio are "
               << layout->dump() << ", not " << expected.dump();
    }
    return testing::AssertionSuccess();
}

// Where the board lies on the screen, in device pixels.
struct BoardPlace {
    double left;
    double top;
    double side;
};

std::optional<BoardPlace> PlaceOfBoard(Browser& browser) {
    const std::optional<json> rect =
        Evaluate(browser,
                 "(() => { const r = document.getElementById('canvas').getBoundingClientRect(); "
                 "return [r.left * devicePixelRatio, r.top * devicePixelRatio, "
                 "r.width * devicePixelRatio, r.height * devicePixelRatio]; })()");
    if (!rect) {
        return std::nullopt;
    }
    if ((*rect)[2] != (*rect)[3]) {
        browser.error = "the board is no square: " + rect->dump();
        return std::nullopt;
    }
    return BoardPlace{(*rect)[0].get<double>(), (*rect)[1].get<double>(),
                      (*rect)[2].get<double>()};
}

bool Whole(double pixels) { return std::abs(pixels - std::round(pixels)) < 0.01; }

// The whole board inside the screenshot, centred to a device pixel, its
// side as expected for screen; at a whole scale, on whole device pixels
// with every game pixel an exact square of the colour the game drew.
testing::AssertionResult ShowsWholeBoardCentred(Browser& browser, const Frame& canvas,
                                                const Screenful& screen) {
    const std::optional<BoardPlace> place = PlaceOfBoard(browser);
    const std::optional<Picture> shot = Screenshot(browser);
    if (!place || !shot) {
        return testing::AssertionFailure() << browser.error;
    }
    const int side = ExpectedSide(screen);
    if (std::abs(place->side - side) > 0.01) {
        return testing::AssertionFailure()
               << "the board is " << place->side << " device pixels a side, not " << side;
    }
    const double right = shot->width - place->left - place->side;
    const double bottom = shot->height - place->top - place->side;
    if (place->left < 0 || place->top < 0 || right < -0.01 || bottom < -0.01 ||
        std::abs(place->left - right) > 1.01 || std::abs(place->top - bottom) > 1.01) {
        return testing::AssertionFailure()
               << "the board lies at (" << place->left << ", " << place->top << ") on a screen of "
               << shot->width << " by " << shot->height << " device pixels, not inside and centred";
    }
    const int scale = ExpectedScale(screen);
    if (scale == 0) {
        // No whole number fits: smoothed rather than cut.
        const std::optional<json> rendering = Evaluate(
            browser, "getComputedStyle(document.getElementById('canvas')).imageRendering");
        if (rendering != json("auto")) {
            return testing::AssertionFailure()
                   << "the shrunk board is drawn " << (rendering ? rendering->dump() : browser.error);
        }
        return testing::AssertionSuccess();
    }
    if (!Whole(place->left) || !Whole(place->top)) {
        return testing::AssertionFailure() << "the board's corner (" << place->left << ", "
                                           << place->top << ") is not on a whole device pixel";
    }
    const int x0 = static_cast<int>(std::lround(place->left));
    const int y0 = static_cast<int>(std::lround(place->top));
    return ShowsCanvasScaled(*shot, canvas, x0, y0, scale);
}

// A row played with the finger, scored as the game scores it.
testing::AssertionResult TapsPlay(const Harness& harness) {
    Score score{};
    return PlayRow(harness, Controls::kTaps, kRowCount, Code{0, 1, 2, 3}, score);
}

class WebScreenCaseTest : public WebScreenTest, public testing::WithParamInterface<Screenful> {
protected:
    void SetUp() override {
        if (!UsesWeb()) {
            GTEST_SKIP() << "the page's own tests: run with ZORVIK_E2E_SERVER=web";
        }
        if (GetParam().mobile && EngineOfRun() != Engine::kChromium) {
            GTEST_SKIP() << "a phone's viewport is emulated by Chromium's DevTools alone";
        }
        if (GetParam().ratio != 1 && EngineOfRun() == Engine::kWebKit) {
            GTEST_SKIP() << "WebKitGTK's pixel ratio is its X screen's, 1";
        }
        if (GetParam().css_width < kWindowSize && EngineOfRun() == Engine::kWebKit) {
            GTEST_SKIP() << "WebKitGTK's MiniBrowser keeps its window wider than this";
        }
        ASSERT_TRUE(SetUpAt(GetParam().ratio));
    }
};

TEST_P(WebScreenCaseTest, ShowsTheWholeBoardCentredAndCrispAndTapsPlay) {
    Screenful screen = GetParam();
    ASSERT_TRUE(Show(screen));
    ASSERT_TRUE(OpenGame());
    // Firefox keeps a whole number of its 60 units a CSS pixel in a
    // device pixel, so 1.75 is 60/34 there: the board is checked at the
    // ratio the page has, which must be the screen's to 1 %.
    const std::optional<json> ratio = Evaluate(Page(), "devicePixelRatio");
    ASSERT_TRUE(ratio && ratio->is_number()) << Page().error;
    EXPECT_NEAR(ratio->get<double>(), screen.ratio, screen.ratio * 0.01);
    screen.ratio = ratio->get<double>();
    ASSERT_TRUE(AwaitSide(screen));
    ASSERT_TRUE(AwaitCentred());
    EXPECT_TRUE(LaidOutAtDeviceWidth(Page(), screen));
    EXPECT_TRUE(ShowsWholeBoardCentred(Page(), CaptureWindow(harness_), screen));
    if (screen.mobile) {
        EXPECT_TRUE(TapsPlay(harness_));
    }
}

std::string CaseName(const testing::TestParamInfo<Screenful>& info) { return info.param.name; }

// Today's common phones and a tablet, portrait and landscape, at their
// own ratios.
INSTANTIATE_TEST_SUITE_P(Phones, WebScreenCaseTest,
                         testing::Values(Screenful{"Phone320x568At2", 320, 568, 2, true},
                                         Screenful{"Phone360x800At3", 360, 800, 3, true},
                                         Screenful{"Phone390x844At3", 390, 844, 3, true},
                                         Screenful{"Phone412x915At2625", 412, 915, 2.625, true},
                                         Screenful{"Phone430x932At3", 430, 932, 3, true},
                                         Screenful{"Landscape844x390At3", 844, 390, 3, true},
                                         Screenful{"Tablet768x1024At2", 768, 1024, 2, true},
                                         Screenful{"Tablet600x900At175", 600, 900, 1.75, true},
                                         Screenful{"Phone360x740At35", 360, 740, 3.5, true},
                                         Screenful{"Phone412x892At275", 412, 892, 2.75, true},
                                         Screenful{"Tablet800x1280At15", 800, 1280, 1.5, true},
                                         // Fewer than 480 device pixels across: shrunk.
                                         Screenful{"Phone360x640At1", 360, 640, 1, true}),
                         CaseName);

// A desktop's window at every common ratio, the fractional ones too.
INSTANTIATE_TEST_SUITE_P(Desktops, WebScreenCaseTest,
                         testing::Values(Screenful{"Desktop1000x700At1", 1000, 700, 1, false},
                                         Screenful{"Desktop1000x700At125", 1000, 700, 1.25, false},
                                         Screenful{"Desktop1000x700At15", 1000, 700, 1.5, false},
                                         Screenful{"Desktop1000x700At175", 1000, 700, 1.75, false},
                                         Screenful{"Desktop1000x700At2", 1000, 700, 2, false},
                                         Screenful{"Desktop900x640At2625", 900, 640, 2.625, false},
                                         Screenful{"Desktop900x640At275", 900, 640, 2.75, false},
                                         Screenful{"Desktop900x640At3", 900, 640, 3, false},
                                         Screenful{"Desktop900x640At35", 900, 640, 3.5, false},
                                         // Two device pixels a game pixel at ratio 1,
                                         // which WebKit can show too.
                                         Screenful{"Desktop1200x1000At1", 1200, 1000, 1, false},
                                         // Fewer than 480 device pixels high: shrunk.
                                         Screenful{"Desktop400x360At1", 400, 360, 1, false}),
                         CaseName);

// A phone turned to landscape and back: the board scales again each
// time, with no reload and no zoom left over, and taps still play.
TEST_F(WebScreenTest, TurningAPhoneScalesTheBoardAgain) {
    if (!UsesWeb()) {
        GTEST_SKIP() << "the page's own tests: run with ZORVIK_E2E_SERVER=web";
    }
    if (EngineOfRun() != Engine::kChromium) {
        GTEST_SKIP() << "a phone's viewport is emulated by Chromium's DevTools alone";
    }
    ASSERT_TRUE(SetUpAt(3));
    const Screenful portrait{"portrait", 390, 844, 3, true};
    const Screenful landscape{"landscape", 844, 390, 3, true};
    ASSERT_TRUE(Show(portrait));
    ASSERT_TRUE(OpenGame());
    const Frame board = CaptureWindow(harness_);
    const int loads = Page().loads;
    for (const Screenful& screen : {landscape, portrait}) {
        SCOPED_TRACE(screen.name);
        ASSERT_TRUE(Show(screen));
        ASSERT_TRUE(AwaitSide(screen));
        ASSERT_TRUE(AwaitTrue(Page(), "document.documentElement.clientWidth === " +
                                          std::to_string(screen.css_width),
                              kPageTimeout))
            << Page().error;
        ASSERT_TRUE(AwaitCentred());
        EXPECT_TRUE(LaidOutAtDeviceWidth(Page(), screen));
        EXPECT_TRUE(ShowsWholeBoardCentred(Page(), board, screen));
    }
    EXPECT_EQ(Page().loads, loads) << "the page was loaded again";
    EXPECT_TRUE(TapsPlay(harness_));
}

}  // namespace
}  // namespace e2e
