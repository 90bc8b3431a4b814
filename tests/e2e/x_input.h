// Real X input for the game, sent through xdotool (the XTEST extension),
// so the game receives it as it would from a person at the keyboard and
// mouse.
#ifndef ZORVIK_TESTS_E2E_X_INPUT_H
#define ZORVIK_TESTS_E2E_X_INPUT_H

#include <optional>
#include <string>
#include <vector>

#include "board_layout.h"
#include "virtual_input.h"
#include "web_input.h"

namespace e2e {

// The X display to send to and a scratch file for xdotool's output; or,
// on Wayland, the virtual input that takes xdotool's commands instead
// (borrowed), when the window ids below are sway's container ids; or, in
// a web page, the page's input (borrowed), where the one window is the
// page's canvas and its id means nothing. scale is the window pixels a
// side of each game pixel where the pointer is aimed: the game's scale on
// an X server, 1 on Wayland and in a page, whose pointer coordinates are
// logical.
struct XInput {
    std::string display;
    std::string scratch_file;
    VirtualInput* wayland = nullptr;
    WebInput* web = nullptr;
    int scale = 1;
};

// Waits up to a few seconds for a window whose title matches name and
// returns its id; nullopt when none appeared. In a page: 1 once the page
// plays a game titled name.
std::optional<unsigned long> FindWindow(const XInput& input, const std::string& name);

// Runs xdotool with args; returns whether it succeeded.
bool Xdotool(const XInput& input, const std::vector<std::string>& args);

// Moves the pointer to game pixel (x, y) of window, the middle of its
// square at the input's scale; to pixel (x, y) of the root window when
// window is 0.
bool MovePointer(const XInput& input, unsigned long window, Point at);

// Moves the pointer to game pixel (x, y) of window, as MovePointer does,
// and presses and releases button 1.
bool ClickAt(const XInput& input, unsigned long window, Point at);

// Puts a finger down at (x, y) of the page's canvas and lifts it: a tap,
// which only a page has.
bool TapAt(const XInput& input, Point at);

// Presses or releases a key, named as X names its keysym ("a", "1",
// "Return", "Escape").
bool KeyDown(const XInput& input, const std::string& key);
bool KeyUp(const XInput& input, const std::string& key);

}  // namespace e2e

#endif
