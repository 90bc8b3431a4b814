// Reading the game window's pixels from the X server, and waiting for
// them to show a state.
#ifndef ZORVIK_TESTS_E2E_SCREEN_CAPTURE_H
#define ZORVIK_TESTS_E2E_SCREEN_CAPTURE_H

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "browser.h"
#include "frame.h"
#include "wayland_server.h"

namespace e2e {

// Where each colour channel lies in a screen pixel.
struct PixelMasks {
    unsigned long red;
    unsigned long green;
    unsigned long blue;
};

// A connection to the X server and the place of the game window on its
// root window. Owns the connection: close it with CloseScreen. On
// Wayland, display is null, window is sway's container id and compositor
// (borrowed) is the one that shows it; the pictures come from grim, of
// the window where sway shows it at that moment. In a web page, display
// and compositor are null and browser (borrowed) shows the page; the
// pictures are the canvas's own pixels. scale is the device pixels a side
// of each game pixel that the window shows: the game's scale on the X
// server, the output's on Wayland (set by the test), always 1 in a page.
struct Screen {
    Display* display;
    Window window;
    int left;  // the window's top-left corner on the root window
    int top;
    PixelMasks masks;  // the root window's 32-bit pixel layout
    const Compositor* compositor = nullptr;
    Browser* browser = nullptr;
    int scale = 1;
};

// Connects to display_name and finds where window lies. nullopt when the
// server cannot be reached, the window is unknown or the screen's pixels
// are not 32-bit true colour.
std::optional<Screen> OpenScreen(const std::string& display_name, Window window);
void CloseScreen(Screen& screen);

// The window with sway's container id on the compositor, where sway
// shows it now; nullopt when sway knows no such window.
std::optional<Screen> OpenCompositorScreen(const Compositor& compositor, long id);

// The game's canvas in the page that browser shows.
Screen OpenPageScreen(Browser& browser);

// The window's kWindowSize by kWindowSize game pixels as the server shows
// them; at a scale above 1, the top-left device pixel of each game
// pixel's square (GamePixels). All black when they cannot be read.
Frame Capture(const Screen& screen);

// The window at its device resolution: kWindowSize times scale pixels a
// side, from the X server's root window, or from grim at the screen's
// scale (sway places the window in logical pixels). A page's canvas, at
// scale 1. All black when they cannot be read.
ScaledFrame CaptureScaled(const Screen& screen);

// Captures the window every few milliseconds until shows accepts a frame,
// and returns that frame; nullopt when none did within timeout.
std::optional<Frame> WaitForFrame(const Screen& screen,
                                  const std::function<bool(const Frame&)>& shows,
                                  std::chrono::milliseconds timeout);

// The window's title (WM_NAME) and icon title (WM_ICON_NAME); empty when
// unset. Wayland has no icon title: empty there. A page's title is its
// document's, and it has no icon title either.
std::string WindowTitle(const Screen& screen);
std::string IconTitle(const Screen& screen);

// The window's width and height; in a page, the canvas's own.
struct Size {
    int width;
    int height;
};
Size WindowSize(const Screen& screen);

// Sends the window the close request a window manager sends when its
// close button is pressed: a WM_PROTOCOLS client message holding
// WM_DELETE_WINDOW; on Wayland, sway's kill, which sends the toplevel's
// close. Returns whether it was sent: never in a page, where nothing asks
// the game to close.
bool SendCloseRequest(const Screen& screen);

}  // namespace e2e

#endif
