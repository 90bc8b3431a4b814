// The frame around every end-to-end test: a scratch folder, a private X
// server (or, when the run is on Wayland, a private compositor and its
// virtual input; when it plays the web page, a private web server and
// browser), the reference pictures, and the game run from a folder that
// holds copies of the pictures it should find.
#ifndef ZORVIK_TESTS_E2E_HARNESS_H
#define ZORVIK_TESTS_E2E_HARNESS_H

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "expected_sdl.h"
#include "process.h"
#include "reference.h"
#include "screen_capture.h"
#include "waits.h"
#include "virtual_input.h"
#include "wayland_server.h"
#include "web_input.h"
#include "web_page.h"
#include "web_server.h"
#include "x_input.h"
#include "x_server.h"

namespace e2e {

inline constexpr const char* kCaption = "Zorvik Mind";
inline constexpr const char* kBoardPicture = "board.png";
inline constexpr const char* kFontPicture = "14P_Copperplate_Blue.png";

struct Harness {
    std::string scratch;        // removed with everything in it at tear-down
    std::string run_directory;  // the game's working directory, scratch/run
    std::optional<XServer> server;
    std::optional<Compositor> compositor;       // instead of server on Wayland
    std::optional<VirtualInput> virtual_input;  // on Wayland: what input sends through
    std::optional<WebServer> web_server;        // on the web: serves the page's folder
    std::optional<Browser> browser;             // on the web: shows the page
    std::optional<WebInput> web_input;          // on the web: what input sends through
    XInput input;
    Reference reference{};
    Frame board;  // the board picture as the window shows it
    // Options the game is started with, after its name (e.g. "--letters").
    std::vector<std::string> arguments;
    // NAME=value entries put into a desktop game's environment beside
    // the display's (e.g. the speech service's address).
    std::vector<std::string> game_environment;
    // Set before SetUpHarness, for a HiDPI desktop. scale: the device
    // pixels a side of each game pixel the window should show, which the
    // X server's screen is made room for (a window 480 times scale
    // pixels a side), the pictures are read at, and X pointer input is
    // aimed at. output_scale: the Wayland output's. x_resources: lines
    // merged into the X server's resource database before the game
    // starts (e.g. "Xft.dpi: 192"), none when empty.
    int scale = 1;
    int output_scale = 1;
    std::string x_resources;
    // On the web, set before SetUpHarness: the browser's own device pixel
    // ratio, as a phone's screen has it; 0 for its default, 1.
    double browser_ratio = 0;
    std::optional<pid_t> game;  // never on the web, where the browser runs the game
    bool page_playing = false;  // on the web: the page is open and its game has not ended
    unsigned long window = 0;
    std::optional<Screen> screen;
    // Levels (of 255) by which a colour the display blends itself may
    // differ from SDL's blend: the glyphs' soft edges. 0 but on the web,
    // where the canvas blends with its own rounding.
    int blend_tolerance = 0;
};

// The browser that shows the page, on the web: asking it something
// changes what it has seen, never the harness.
Browser& PageBrowser(const Harness& harness);

// Why the tests cannot run on this machine, or empty: the game prefers
// the installed pictures when both exist, which would hide the copies.
std::string ReasonToSkip();

// Makes the scratch folder and loads the reference pictures; with
// with_server, starts the X server too and merges the harness's X
// resources into it, or on Wayland (UsesWayland) the compositor and the
// virtual input. A harness is not moved once set up: its input borrows
// its own members.
testing::AssertionResult SetUpHarness(Harness& harness, bool with_server);

// Ends the game if it still runs, disconnects, stops the X server and
// removes the scratch folder.
void TearDownHarness(Harness& harness);

// Copies the named pictures from the data folder into the run folder.
testing::AssertionResult CopyPictures(Harness& harness, const std::vector<std::string>& names);

// Starts the game in the run folder with environment and the harness's
// arguments; its output goes to files in the scratch folder. On the web:
// opens the page, its address asking for what the arguments ask
// (PageAddress), and the environment means nothing.
testing::AssertionResult LaunchGame(Harness& harness, const std::vector<std::string>& environment);

// The environment of a game on the harness's X server, or on its
// compositor as a Wayland client (SDL_VIDEODRIVER=wayland, no DISPLAY),
// with the harness's game_environment.
std::vector<std::string> GameEnvironment(const Harness& harness);

// Copies both pictures, puts the pointer at the screen's bottom-right
// corner, starts the game and finds its window, which must not lie under
// the pointer (a window manager or the library may place it anywhere).
testing::AssertionResult StartGameWindow(Harness& harness);

// Waits until the fade has left exactly the board picture in the window;
// at a scale above 1, each of its pixels an exact square of its colour.
testing::AssertionResult AwaitBoard(const Harness& harness);

// Waits for the game to end; the harness then holds no game. On the web,
// the page's end: the status is the one the game returned.
std::optional<Ending> WaitForGameEnd(Harness& harness);

// The SDL 1.2 the running game has loaded, read off its memory maps:
// sdl12-compat brings SDL 2 (libSDL2) in with it, classic SDL does not,
// and sdl2-compat brings SDL 3 (libSDL3). A page plays on Emscripten's.
// kUnknown when no libSDL-1.2 is mapped or the game has ended.
SdlLibrary LoadedSdl(const Harness& harness);

// What the game wrote; on standard error, without the lines Mesa writes
// there ("libEGL warning: ", "MESA: error: ", and the empty line that
// follows an EGL warning). On the web, the page's console: its log lines
// and its warnings with every uncaught exception (ConsoleText).
std::string GameStdout(const Harness& harness);
std::string GameStderr(const Harness& harness);

// A picture of the window now, in game pixels (Capture).
Frame CaptureWindow(const Harness& harness);

// A picture of the window now at its device resolution (CaptureScaled).
ScaledFrame CaptureScaledWindow(const Harness& harness);

// Waits until the window shows a frame that shows accepts; nullopt once
// the game has sat in one sleep for 2 s (it has handled every input and
// shown what it drew, so the window will not change), or after
// kShowRoom.
std::optional<Frame> WaitForWindow(const Harness& harness,
                                   const std::function<bool(const Frame&)>& shows);

// The same at the window's device resolution.
std::optional<ScaledFrame> WaitForScaledWindow(
    const Harness& harness, const std::function<bool(const ScaledFrame&)>& shows);

// Whether the board in shot, a screenshot at device resolution whose
// corner lies at (x0, y0), shows every pixel of canvas as a scale by
// scale square of exactly its colour; else the first device pixel that
// does not. The board must lie wholly inside shot.
testing::AssertionResult ShowsCanvasScaled(const Picture& shot, const Frame& canvas, int x0, int y0,
                                           int scale);

// Explains how frame differs from expected: the count and first pixel.
std::string DescribeDifference(const Frame& frame, const Frame& expected);

// Explains how frame differs from expected with each pixel a square:
// the count of squares that are not all its colour, the first of them
// and its first device pixel that is not.
std::string DescribeSquareDifference(const ScaledFrame& frame, const Frame& expected);

}  // namespace e2e

#endif
