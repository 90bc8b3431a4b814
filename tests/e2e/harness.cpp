#include "harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "thread_state.h"

namespace e2e {

namespace {

constexpr const char* kInstalledDirectory = ZORVIK_INSTALLED_DATA_DIR "/";
// The game sleeps only once it has handled everything queued and shown
// what it drew, so what the window shows after one sleep this long is
// final; an input on its way through the X server to the game reaches it
// far sooner, even on a busy machine.
constexpr auto kSettledSleep = std::chrono::milliseconds(2000);
constexpr auto kLookInterval = std::chrono::milliseconds(10);
// Room on the screen right of and below a window at (0, 0), in the
// pointer's pixels: a 640 by 560 screen for the 480 by 480 window. Its
// bottom-right corner lies off the window there, where classic SDL puts
// it, and centred, where sdl12-compat does.
constexpr Point kScreenMargin{160, 80};

// The screen, the X server's or the Wayland output's in logical pixels,
// for a window window_side pixels a side.
Point ScreenSize(int window_side) {
    return {window_side + kScreenMargin.x, window_side + kScreenMargin.y};
}

// The window's side in the pointer's pixels.
int PointerSide(const Harness& harness) { return kWindowSize * harness.input.scale; }

// Where the pointer waits while the game starts: the screen's
// bottom-right corner.
Point PointerAway(const Harness& harness) {
    const Point screen = ScreenSize(PointerSide(harness));
    return {screen.x - 1, screen.y - 1};
}

bool Exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

std::string StdoutPath(const Harness& harness) { return harness.scratch + "/stdout"; }
std::string StderrPath(const Harness& harness) { return harness.scratch + "/stderr"; }

testing::AssertionResult StartWaylandServer(Harness& harness) {
    if (!ZORVIK_WAYLAND_RIG) {
        return testing::AssertionFailure() << "ZORVIK_E2E_SERVER=wayland, but this build has no "
                                              "Wayland rig (configure with "
                                              "-DZORVIK_WAYLAND_TESTS=ON)";
    }
    std::string why;
    harness.compositor = StartCompositor(harness.scratch, harness.output_scale, why);
    if (!harness.compositor) {
        return testing::AssertionFailure() << why;
    }
    harness.virtual_input = StartVirtualInput(*harness.compositor);
    if (!harness.virtual_input) {
        return testing::AssertionFailure()
               << "cannot start " << CompositorUserProgram(ZORVIK_WAYLAND_INPUT) << ": "
               << ReadFile(harness.scratch + "/wayland_input.err");
    }
    harness.input = {"", harness.scratch + "/xdotool.out", &*harness.virtual_input};
    return testing::AssertionSuccess();
}

// The canvas blends the glyphs' soft edges with its own premultiplied
// rounding, never more than this far from SDL's integer blend: 2 levels
// in Chromium, 3 in Firefox on emscripten 3.1.69's page (Debian 13).
constexpr int kCanvasBlendTolerance = 3;

testing::AssertionResult StartWebRig(Harness& harness) {
    if (!ZORVIK_WEB_RIG) {
        return testing::AssertionFailure() << "ZORVIK_E2E_SERVER=web, but this build has no "
                                              "browser rig (configure with -DZORVIK_WEB_TESTS=ON)";
    }
    const std::string site = WebSiteFolder();
    if (!Exists(site + "/index.html")) {
        return testing::AssertionFailure()
               << "no web page in " << site << ": build it with tools/build-web.sh";
    }
    std::string why;
    harness.web_server = StartWebServer(site, harness.scratch, why);
    if (harness.web_server) {
        harness.browser = StartBrowser(harness.scratch, why, harness.browser_ratio);
    }
    if (!harness.browser) {
        return testing::AssertionFailure() << why;
    }
    harness.web_input = WebInput{&*harness.browser};
    harness.input = {"", harness.scratch + "/xdotool.out", nullptr, &*harness.web_input};
    harness.blend_tolerance = kCanvasBlendTolerance;
    return testing::AssertionSuccess();
}

testing::AssertionResult StartX(Harness& harness) {
    const Point screen = ScreenSize(kWindowSize * harness.scale);
    harness.server = StartXServer(harness.scratch + "/xvfb.log", screen.x, screen.y);
    if (!harness.server) {
        return testing::AssertionFailure()
               << "cannot start " << ZORVIK_XVFB << ": " << ReadFile(harness.scratch + "/xvfb.log");
    }
    harness.input = {harness.server->display, harness.scratch + "/xdotool.out"};
    harness.input.scale = harness.scale;
    const std::string xrdb_out = harness.scratch + "/xrdb.out";
    if (!harness.x_resources.empty() &&
        !MergeResources(*harness.server, harness.x_resources, xrdb_out)) {
        return testing::AssertionFailure() << "xrdb cannot merge \"" << harness.x_resources
                                           << "\": " << ReadFile(xrdb_out + ".err");
    }
    return testing::AssertionSuccess();
}

// Waits until look, which captures the window, finds what it looks for;
// false once the game has sat in one sleep for kSettledSleep, or after
// kShowRoom (a game that never settles asleep; one that does ends the
// wait long before). A capture can take longer than kSettledSleep on a busy
// machine, so the game may have shown the last of it while the capture
// before was being taken: once settled, look has one more go, which
// sees all the game showed before it went to sleep.
bool KeepLooking(const Harness& harness, const std::function<bool()>& look) {
    const auto deadline = std::chrono::steady_clock::now() + kShowRoom;
    SleepWatch watch;
    for (;;) {
        if (look()) {
            return true;
        }
        const bool settled =
            harness.browser ? WaitingFor(PageBrowser(harness)) >= kSettledSleep
                            : harness.game && CurrentSleep(*harness.game, watch) >= kSettledSleep;
        if (settled) {
            return look();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kLookInterval);
    }
}

}  // namespace

Browser& PageBrowser(const Harness& harness) { return *harness.web_input->browser; }

std::string ReasonToSkip() {
    const std::string board = std::string(kInstalledDirectory) + kBoardPicture;
    const std::string font = std::string(kInstalledDirectory) + kFontPicture;
    if (Exists(board) && Exists(font)) {
        return "the game is installed on this machine: it would load " + board + " and " + font +
               " instead of the copies these tests give it";
    }
    return "";
}

testing::AssertionResult SetUpHarness(Harness& harness, bool with_server) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvik-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return testing::AssertionFailure() << "cannot make a scratch folder";
    }
    harness.scratch = pattern;
    harness.run_directory = harness.scratch + "/run";
    std::filesystem::create_directory(harness.run_directory);
    if (!LoadReference(ZORVIK_DATA_DIR, harness.reference)) {
        return testing::AssertionFailure()
               << "cannot load the pictures in " << ZORVIK_DATA_DIR << ": " << SDL_GetError();
    }
    harness.board = BoardFrame(harness.reference);
    if (with_server && UsesWayland()) {
        return StartWaylandServer(harness);
    }
    if (with_server && UsesWeb()) {
        return StartWebRig(harness);
    }
    if (with_server) {
        return StartX(harness);
    }
    return testing::AssertionSuccess();
}

void TearDownHarness(Harness& harness) {
    if (harness.game) {
        KillAndReap(*harness.game);
        harness.game.reset();
    }
    if (harness.screen) {
        CloseScreen(*harness.screen);
        harness.screen.reset();
    }
    if (harness.server) {
        StopXServer(*harness.server);
        harness.server.reset();
    }
    if (harness.virtual_input) {
        StopVirtualInput(*harness.virtual_input);
        harness.virtual_input.reset();
    }
    if (harness.compositor) {
        StopCompositor(*harness.compositor);
        harness.compositor.reset();
    }
    harness.web_input.reset();
    if (harness.browser) {
        StopBrowser(*harness.browser);
        harness.browser.reset();
    }
    if (harness.web_server) {
        StopWebServer(*harness.web_server);
        harness.web_server.reset();
    }
    if (harness.reference.board != nullptr) {
        FreeReference(harness.reference);
    }
    if (!harness.scratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(harness.scratch, ignored);
    }
}

testing::AssertionResult CopyPictures(Harness& harness, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::error_code error;
        std::filesystem::copy_file(std::string(ZORVIK_DATA_DIR) + "/" + name,
                                   harness.run_directory + "/" + name, error);
        if (error) {
            return testing::AssertionFailure() << "cannot copy " << name << ": " << error.message();
        }
    }
    return testing::AssertionSuccess();
}

std::vector<std::string> GameEnvironment(const Harness& harness) {
    // The game itself reads no variable; these pin SDL to the X server,
    // or to the compositor (SDL 2 would take X11 where it can). In the
    // browser, which runs the game itself, none.
    if (harness.browser) {
        return {};
    }
    std::vector<std::string> added = harness.game_environment;
    if (harness.compositor) {
        added.push_back("SDL_VIDEODRIVER=wayland");
        return CompositorEnvironment(*harness.compositor, added);
    }
    added.push_back("DISPLAY=" + harness.server->display);
    // The game's language is only what a test sets, never the runner's.
    return EnvironmentWith({"SDL_VIDEODRIVER", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"},
                           added);
}

testing::AssertionResult LaunchGame(Harness& harness, const std::vector<std::string>& environment) {
    if (harness.browser) {
        const std::string address = PageAddress(harness.web_server->url, harness.arguments);
        if (!Navigate(*harness.browser, address)) {
            return testing::AssertionFailure()
                   << "cannot open " << address << ": " << harness.browser->error;
        }
        harness.page_playing = true;
        return testing::AssertionSuccess();
    }
    const std::string game =
        harness.compositor ? CompositorUserProgram(ZORVIK_BINARY) : std::string(ZORVIK_BINARY);
    std::vector<std::string> argv{game};
    argv.insert(argv.end(), harness.arguments.begin(), harness.arguments.end());
    harness.game =
        Spawn({harness.compositor ? AsCompositorUser(*harness.compositor, argv) : argv, environment,
               harness.run_directory, StdoutPath(harness), StderrPath(harness)});
    if (!harness.game) {
        return testing::AssertionFailure() << "cannot start " << game;
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult StartGameWindow(Harness& harness) {
    if (testing::AssertionResult copied = CopyPictures(harness, {kBoardPicture, kFontPicture});
        !copied) {
        return copied;
    }
    // A page's pointer starts off the canvas, at the viewport's corner.
    const Point away = PointerAway(harness);
    if (!harness.browser && !MovePointer(harness.input, 0, away)) {
        return testing::AssertionFailure() << "xdotool cannot move the pointer";
    }
    if (testing::AssertionResult launched = LaunchGame(harness, GameEnvironment(harness));
        !launched) {
        return launched;
    }
    const std::optional<unsigned long> window = FindWindow(harness.input, kCaption);
    if (!window) {
        const std::string page = harness.browser
                                     ? "; the page is " + PageState(*harness.browser) +
                                           ", saying \"" + PageMessage(*harness.browser) + "\""
                                     : "";
        return testing::AssertionFailure()
               << "no window titled \"" << kCaption << "\" appeared" << page << "; "
               << "stdout: \"" << GameStdout(harness) << "\", stderr: \"" << GameStderr(harness)
               << "\"";
    }
    harness.window = *window;
    if (harness.browser) {
        harness.screen = OpenPageScreen(*harness.browser);
        return testing::AssertionSuccess();
    }
    harness.screen = harness.compositor ? OpenCompositorScreen(*harness.compositor, harness.window)
                                        : OpenScreen(harness.server->display, harness.window);
    if (!harness.screen) {
        return testing::AssertionFailure() << "cannot read the window's pixels";
    }
    harness.screen->scale = harness.scale;
    const Screen& screen = *harness.screen;
    const int side = PointerSide(harness);
    if (away.x >= screen.left && away.x < screen.left + side && away.y >= screen.top &&
        away.y < screen.top + side) {
        return testing::AssertionFailure() << "the window at (" << screen.left << ", " << screen.top
                                           << ") lies under the pointer";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult AwaitBoard(const Harness& harness) {
    const Frame& board = harness.board;
    if (harness.scale != 1) {
        const auto in_squares = [&board](const ScaledFrame& frame) {
            return CompareSquares(frame, board).count == 0;
        };
        if (!WaitForScaledWindow(harness, in_squares)) {
            return testing::AssertionFailure()
                   << "the fade did not end on the board picture in " << harness.scale << " by "
                   << harness.scale
                   << " squares: " << DescribeSquareDifference(CaptureScaledWindow(harness), board);
        }
        return testing::AssertionSuccess();
    }
    if (!WaitForWindow(harness, [&board](const Frame& frame) { return frame == board; })) {
        return testing::AssertionFailure() << "the fade did not end on the board picture: "
                                           << DescribeDifference(CaptureWindow(harness), board);
    }
    return testing::AssertionSuccess();
}

std::optional<Ending> WaitForGameEnd(Harness& harness) {
    if (harness.browser) {
        AwaitTrue(*harness.browser, "document.body.dataset.state === 'ended'", kEndRoom);
        const std::optional<int> status = EndedStatus(*harness.browser);
        if (!status) {
            return std::nullopt;
        }
        harness.page_playing = false;
        return Ending{true, *status};
    }
    std::optional<Ending> ending = WaitForEnd(*harness.game, kEndRoom);
    if (ending) {
        harness.game.reset();
    }
    return ending;
}

SdlLibrary LoadedSdl(const Harness& harness) {
    if (harness.browser) {
        return harness.page_playing ? SdlLibrary::kEmscripten : SdlLibrary::kUnknown;
    }
    if (!harness.game) {
        return SdlLibrary::kUnknown;
    }
    const std::string maps = ReadFile("/proc/" + std::to_string(*harness.game) + "/maps");
    if (maps.find("/libSDL-1.2.so") == std::string::npos) {
        return SdlLibrary::kUnknown;
    }
    return maps.find("/libSDL2") != std::string::npos ? CompatBeneath(maps) : SdlLibrary::kClassic;
}

std::string GameStdout(const Harness& harness) {
    return harness.browser ? ConsoleText(*harness.browser, "log") : ReadFile(StdoutPath(harness));
}
std::string GameStderr(const Harness& harness) {
    if (harness.browser) {
        return ConsoleText(*harness.browser, "warning");
    }
    // Mesa, without a GPU, warns on the game's standard error on some
    // releases; those lines are the graphics library's, not the game's.
    // Its EGL warnings end in a newline of their own besides the one its
    // logger adds, so the empty line after one is Mesa's too.
    std::istringstream lines(ReadFile(StderrPath(harness)));
    std::string kept;
    bool after_mesa = false;
    for (std::string line; std::getline(lines, line);) {
        const bool mesa = line.rfind("libEGL warning:", 0) == 0 ||
                          line.rfind("MESA: error:", 0) == 0 || (after_mesa && line.empty());
        if (!mesa) {
            kept += line + (lines.eof() ? "" : "\n");
        }
        after_mesa = mesa && !line.empty();
    }
    return kept;
}

Frame CaptureWindow(const Harness& harness) { return Capture(*harness.screen); }

ScaledFrame CaptureScaledWindow(const Harness& harness) { return CaptureScaled(*harness.screen); }

namespace {

// The first picture capture takes that shows accepts, looked for as
// KeepLooking looks.
template <typename Picture>
std::optional<Picture> WaitForPicture(const Harness& harness, Picture (*capture)(const Harness&),
                                      const std::function<bool(const Picture&)>& shows) {
    std::optional<Picture> shown;
    KeepLooking(harness, [&]() {
        Picture picture = capture(harness);
        if (shows(picture)) {
            shown = std::move(picture);
        }
        return shown.has_value();
    });
    return shown;
}

}  // namespace

std::optional<Frame> WaitForWindow(const Harness& harness,
                                   const std::function<bool(const Frame&)>& shows) {
    return WaitForPicture(harness, CaptureWindow, shows);
}

std::optional<ScaledFrame> WaitForScaledWindow(
    const Harness& harness, const std::function<bool(const ScaledFrame&)>& shows) {
    return WaitForPicture(harness, CaptureScaledWindow, shows);
}

testing::AssertionResult ShowsCanvasScaled(const Picture& shot, const Frame& canvas, int x0, int y0,
                                           int scale) {
    const int side = kWindowSize * scale;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const Colour shown = shot.At(x0 + x, y0 + y);
            const Colour drawn = canvas.At(x / scale, y / scale);
            if (!(shown == drawn)) {
                return testing::AssertionFailure()
                       << "device pixel (" << x << ", " << y << ") of the board shows " << shown
                       << ", game pixel (" << x / scale << ", " << y / scale << ") is " << drawn;
            }
        }
    }
    return testing::AssertionSuccess();
}

std::string DescribeDifference(const Frame& frame, const Frame& expected) {
    const Difference difference = Compare(frame, expected);
    std::ostringstream text;
    text << difference.count << " pixels differ";
    if (difference.count > 0) {
        text << ", the first at (" << difference.first_x << ", " << difference.first_y
             << "): " << frame.At(difference.first_x, difference.first_y) << " instead of "
             << expected.At(difference.first_x, difference.first_y);
    }
    return text.str();
}

std::string DescribeSquareDifference(const ScaledFrame& frame, const Frame& expected) {
    const SquareDifference difference = CompareSquares(frame, expected);
    std::ostringstream text;
    text << difference.count << " of " << kWindowSize * kWindowSize << " squares of " << frame.scale
         << " by " << frame.scale << " differ";
    if (difference.count > 0) {
        const Point game = difference.first;
        const Point device = difference.first_device;
        text << ", the first at game pixel (" << game.x << ", " << game.y << "): device pixel ("
             << device.x << ", " << device.y << ") shows " << frame.At(device.x, device.y)
             << " instead of " << expected.At(game.x, game.y);
    }
    return text.str();
}

}  // namespace e2e
