// Real input for the game's page, through the browser's Input domain:
// the browser dispatches it as it would a person's keys, mouse and
// finger, so the page sees real DOM events. It takes the xdotool
// commands the tests give under X, so the same tests serve the browser.
#ifndef ZORVIK_TESTS_E2E_WEB_INPUT_H
#define ZORVIK_TESTS_E2E_WEB_INPUT_H

#include <string>
#include <vector>

#include "browser.h"

namespace e2e {

struct WebInput {
    Browser* browser;  // borrowed; outlives the input
    // Where the pointer is, in CSS pixels of the viewport: where the last
    // mousemove left it, which a click presses at.
    double pointer_x = 0;
    double pointer_y = 0;
    int buttons = 0;  // the buttons held, as the protocol counts them (left 1, right 2, middle 4)
    // WebKit: the key held down, which goes up before another goes down
    // (WebKitWebDriver drops the key-up of a key held while another is
    // pressed, so a chord goes in as its keys one after the other).
    std::string key_held = "";
};

// Sends what xdotool would for args and returns once the browser has
// dispatched it all (it answers each event once the page has had it);
// false, with the reason in browser.error, for a command it does not
// know or a failed call. Known: "mousemove [--window ID] X Y" (ID is
// ignored: the page has one canvas), "click [--repeat N] [--delay MS]
// BUTTON" (1 left, 2 middle, 3 right), "keydown|keyup [--delay MS] KEY"
// with KEY a lower-case letter, a digit, "Return" or "Escape", and "tap
// X Y", a touch put down and lifted there. X Y are pixels of the game's
// screen: each becomes the CSS point at the centre of that pixel on the
// canvas, as the canvas lies and is scaled at that moment.
bool SendWebInput(WebInput& input, const std::vector<std::string>& args);

}  // namespace e2e

#endif
