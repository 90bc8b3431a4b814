/*
 * Turns a list of xdotool arguments into input events and sends them to a browser one after
 * another. SendWebInput has Translate parse the whole list into Actions first, then gives each to
 * Dispatch and sleeps for the delay it carries. Dispatch uses the DevTools Input calls for
 * Chromium and WebDriver's input actions for the other engines. WebInput carries what must last
 * between calls: the pointer's place and held buttons for Chromium, the held key for WebKit. The
 * sending code looks names up again without a check, which holds because Translate lets through
 * only names that KeyNamed and ButtonNamed know.
 */
#include "web_input.h"

#include <charconv>
#include <map>
#include <optional>
#include <thread>

#include "board_layout.h"
#include "xdotool_args.h"

namespace e2e {

namespace {

using nlohmann::json;

// What the page's key events carry for a key: KeyboardEvent.key and
// .code, the Windows virtual key code that becomes .keyCode, and the
// text a keypress event brings (none for a key that types nothing).
struct Key {
    std::string key;
    std::string code;
    int key_code;
    std::string text;
};

std::optional<Key> KeyNamed(const std::string& name) {
    // Return brings a carriage return as its text, so the page gets a keypress for it. The empty
    // text of Escape makes KeyEvent send a rawKeyDown instead.
    static const std::map<std::string, Key> kNamed{{"Return", {"Enter", "Enter", 13, "\r"}},
                                                   {"Escape", {"Escape", "Escape", 27, ""}}};
    if (const auto named = kNamed.find(name); named != kNamed.end()) {
        return named->second;
    }
    // This also turns away an empty name, so name[0] below is there to read.
    if (name.size() != 1) {
        return std::nullopt;
    }
    const char character = name[0];
    if (character >= 'a' && character <= 'z') {
        // The virtual key code of a letter is its upper-case ASCII code: "c" gives code "KeyC" and
        // key_code 67, while key and text stay "c" as no Shift is held.
        const char upper = static_cast<char>(character - 'a' + 'A');
        return Key{name, std::string("Key") + upper, upper, name};
    }
    if (character >= '0' && character <= '9') {
        return Key{name, "Digit" + name, character, name};
    }
    return std::nullopt;
}

// The protocol's name of an X button and its bit in the buttons held.
struct Button {
    std::string name;
    int bit;
};

std::optional<Button> ButtonNamed(const std::string& name) {
    // X counts left, middle, right, but the bits go left, right, middle: X's "2" has bit 4 and its
    // "3" has bit 2.
    static const std::map<std::string, Button> kButtons{
        {"1", {"left", 1}}, {"2", {"middle", 4}}, {"3", {"right", 2}}};
    const auto found = kButtons.find(name);
    return found == kButtons.end() ? std::nullopt : std::optional<Button>(found->second);
}

// The whole text must be one decimal int: "", "12px", "+5" and a value too large for int all give
// nullopt. "-3" is accepted, so callers can get negative numbers.
std::optional<int> Number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? std::optional<int>(value)
                                                                    : std::nullopt;
}

// One event to dispatch, and how long to wait after it.
struct Action {
    enum Kind { kMove, kPress, kRelease, kKeyDown, kKeyUp, kTap } kind;
    Point at;          // kMove, kTap: a pixel of the game's screen
    std::string name;  // kPress, kRelease: an X button; kKeyDown, kKeyUp: a key
    int delay_after_ms = 0;
};

// The actions of xdotool's args, all checked before any is sent.
std::optional<std::vector<Action>> Translate(const std::vector<std::string>& args) {
    std::vector<Action> actions;
    size_t at = 0;
    // Takes the next argument and steps past it, or gives nullopt at the end, so a missing operand
    // is refused in the same way as a malformed one.
    auto next = [&args, &at]() -> std::optional<std::string> {
        return at < args.size() ? std::optional<std::string>(args[at++]) : std::nullopt;
    };
    while (at < args.size()) {
        const std::string command = args[at++];
        std::string window_id;
        std::string repeat_text = "1";
        std::string delay_text = "0";
        // Goes round until none of the three options is read, so they may stand in any order
        // between the command and its operands. The window id is read only to get it out of the
        // way.
        while (ReadXdotoolOption(args, at, "--window", window_id) ||
               ReadXdotoolOption(args, at, "--repeat", repeat_text) ||
               ReadXdotoolOption(args, at, "--delay", delay_text)) {
        }
        // Both numbers must parse whatever the command is, though only click, keydown and keyup
        // use them.
        const std::optional<int> repeat = Number(repeat_text);
        const std::optional<int> delay = Number(delay_text);
        if (!repeat || !delay) {
            return std::nullopt;
        }
        if (command == "mousemove" || command == "tap") {
            // X and Y are taken in statements of their own because next() moves the position: the
            // first one read must be X.
            const std::optional<std::string> x_text = next();
            const std::optional<std::string> y_text = next();
            const std::optional<int> x = x_text ? Number(*x_text) : std::nullopt;
            const std::optional<int> y = y_text ? Number(*y_text) : std::nullopt;
            if (!x || !y) {
                return std::nullopt;
            }
            actions.push_back({command == "tap" ? Action::kTap : Action::kMove, {*x, *y}, "", 0});
        } else if (command == "click" || command == "keydown" || command == "keyup") {
            const std::optional<std::string> name = next();
            const bool known = name && (command == "click" ? ButtonNamed(*name).has_value()
                                                           : KeyNamed(*name).has_value());
            if (!known) {
                return std::nullopt;
            }
            // A click is both a press and a release; keydown is only the press, and keyup only the
            // release.
            const bool press = command != "keyup";
            const bool release = command != "keydown";
            const bool mouse = command == "click";
            for (int time = 0; time < *repeat; ++time) {
                if (press) {
                    actions.push_back({mouse ? Action::kPress : Action::kKeyDown, {}, *name, 0});
                }
                if (release) {
                    actions.push_back({mouse ? Action::kRelease : Action::kKeyUp, {}, *name, 0});
                }
                // The delay goes on the last action of each round: "click --repeat 2 --delay 50 1"
                // gives press, release, wait 50, press, release, wait 50. Each round pushes at
                // least one action, so back() is one of its own; a repeat of zero or less pushes
                // none.
                actions.back().delay_after_ms = *delay;
            }
        } else {
            return std::nullopt;
        }
    }
    return actions;
}

// The CSS point at the centre of a game pixel on the canvas, where the
// canvas lies and how it is scaled now.
struct CssPoint {
    double x;
    double y;
};

// The page is asked afresh on each call, so a canvas that has moved or been resized is still hit.
// With its left edge at 10 and 2 CSS pixels to a game pixel, game x 3 becomes 10 + 3.5 * 2 = 17.
std::optional<CssPoint> CssPointOf(Browser& browser, Point at) {
    const std::optional<json> rect = Evaluate(browser, R"js((() => {
        const rect = document.getElementById('canvas').getBoundingClientRect();
        return [rect.left, rect.top, rect.width];
    })())js");
    // A width of zero is refused too, since every game pixel would then fall on the same point.
    if (!rect || !rect->is_array() || rect->size() != 3 || !(*rect)[2].is_number() ||
        (*rect)[2].get<double>() <= 0) {
        browser.error = "the page shows no canvas with id \"canvas\"";
        return std::nullopt;
    }
    // The one scale, taken from the width, serves both axes, which relies on the canvas keeping
    // its proportions.
    const double css_per_game_pixel = (*rect)[2].get<double>() / kWindowSize;
    constexpr double kCentre = 0.5;
    return CssPoint{(*rect)[0].get<double>() + (at.x + kCentre) * css_per_game_pixel,
                    (*rect)[1].get<double>() + (at.y + kCentre) * css_per_game_pixel};
}

// Sends the event at the stored pointer place. button is the one that changed and buttons the set
// held after the change, so callers update input before they call this.
bool Mouse(WebInput& input, const char* type, const std::string& button, int click_count) {
    return Call(*input.browser, "Input.dispatchMouseEvent",
                {{"type", type},
                 {"x", input.pointer_x},
                 {"y", input.pointer_y},
                 {"button", button},
                 {"buttons", input.buttons},
                 {"clickCount", click_count}})
        .has_value();
}

bool KeyEvent(Browser& browser, const Key& key, bool down) {
    json event{{"type", !down              ? "keyUp"
                        : key.text.empty() ? "rawKeyDown"
                                           : "keyDown"},
               {"key", key.key},
               {"code", key.code},
               {"windowsVirtualKeyCode", key.key_code},
               {"nativeVirtualKeyCode", key.key_code}};
    // Only the press carries text; a release types nothing.
    if (down && !key.text.empty()) {
        event["text"] = key.text;
        event["unmodifiedText"] = key.text;
    }
    return Call(browser, "Input.dispatchKeyEvent", event).has_value();
}

// The touchEnd has an empty list because no finger is left on the screen. The stored mouse place
// is not changed by a tap.
bool Tap(Browser& browser, Point at) {
    const std::optional<CssPoint> point = CssPointOf(browser, at);
    return point &&
           Call(browser, "Input.dispatchTouchEvent",
                {{"type", "touchStart"},
                 {"touchPoints", json::array({json{{"x", point->x}, {"y", point->y}}})}}) &&
           Call(browser, "Input.dispatchTouchEvent",
                {{"type", "touchEnd"}, {"touchPoints", json::array()}});
}

// WebDriver's input actions, for the engines driven through WebDriver:
// one source at a time, each keeping its state (keys and buttons held,
// the pointer's place) from call to call, as a person's devices do.
json PointerSource(const char* id, const char* type, const json& actions) {
    // The id tells the driver which device's state the actions continue, so "mouse" and "finger"
    // must stay distinct and the same from call to call.
    return json::array(
        {{{"type", "pointer"}, {"id", id}, {"parameters", {{"pointerType", type}}}, {"actions", actions}}});
}

// WebDriver's key value: the character, or the code point its
// standard gives a key that types none (U+E006 is the main
// keyboard's Return, as xdotool's; U+E007 would be the keypad's Enter).
std::string WebDriverKey(const Key& key) {
    if (key.key == "Enter") {
        return "\uE006";
    }
    if (key.key == "Escape") {
        return "\uE00C";
    }
    return key.key;
}

// WebDriver's button numbers, as the DOM's MouseEvent.button has them.
int WebDriverButton(const std::string& name) {
    const int bit = ButtonNamed(name)->bit;
    return bit == 1 ? 0 : bit == 4 ? 1 : 2;
}

// The viewport origin matches getBoundingClientRect, which also measures from the viewport. The
// casts drop the fraction: 13.5, the centre of a pixel that spans 13 to 14, becomes 13.
json PointerMove(const CssPoint& point) {
    // Whole CSS pixels: the point inside the game pixel, which is at
    // least one CSS pixel wide wherever the page is played this way.
    return {{"type", "pointerMove"},
            {"x", static_cast<int>(point.x)},
            {"y", static_cast<int>(point.y)},
            {"origin", "viewport"}};
}

bool SendKey(Browser& browser, const char* type, const std::string& name) {
    const json key{{"type", type}, {"value", WebDriverKey(*KeyNamed(name))}};
    return PerformActions(
        browser,
        json::array({{{"type", "key"}, {"id", "keyboard"}, {"actions", json::array({key})}}}));
}

// WebKit gets one key at a time, tracked in key_held. For s down, 1 down, 1 up, s up, the driver
// is sent s down, s up, 1 down, 1 up, and the last request sends nothing.
bool KeyByWebDriver(WebInput& input, const Action& action) {
    Browser& browser = *input.browser;
    if (browser.engine != Engine::kWebKit) {
        return SendKey(browser, action.kind == Action::kKeyDown ? "keyDown" : "keyUp",
                       action.name);
    }
    if (action.kind == Action::kKeyUp) {
        // Gone up already when another key went down.
        if (input.key_held != action.name) {
            return true;
        }
        input.key_held.clear();
        return SendKey(browser, "keyUp", action.name);
    }
    // Pressing the key that is already held also releases it first. If that release fails,
    // key_held still names the old key.
    if (!input.key_held.empty() && !SendKey(browser, "keyUp", input.key_held)) {
        return false;
    }
    input.key_held = action.name;
    return SendKey(browser, "keyDown", action.name);
}

bool DispatchByWebDriver(WebInput& input, const Action& action) {
    Browser& browser = *input.browser;
    switch (action.kind) {
        case Action::kMove: {
            const std::optional<CssPoint> point = CssPointOf(browser, action.at);
            return point && PerformActions(browser, PointerSource("mouse", "mouse",
                                                                  json::array({PointerMove(*point)})));
        }
        // No position is sent: the driver presses where the last move of the "mouse" source left
        // the pointer, so pointer_x, pointer_y and buttons are not used on this path.
        case Action::kPress:
        case Action::kRelease:
            return PerformActions(
                browser,
                PointerSource("mouse", "mouse",
                              json::array({{{"type", action.kind == Action::kPress ? "pointerDown"
                                                                                   : "pointerUp"},
                                            {"button", WebDriverButton(action.name)}}})));
        case Action::kKeyDown:
        case Action::kKeyUp:
            return KeyByWebDriver(input, action);
        // Move, touch and lift go in one call under the "finger" id, which leaves the mouse's own
        // place alone.
        case Action::kTap: {
            const std::optional<CssPoint> point = CssPointOf(browser, action.at);
            return point &&
                   PerformActions(browser,
                                  PointerSource("finger", "touch",
                                                json::array({PointerMove(*point),
                                                             {{"type", "pointerDown"}, {"button", 0}},
                                                             {{"type", "pointerUp"}, {"button", 0}}})));
        }
    }
    return false;
}

bool Dispatch(WebInput& input, const Action& action) {
    if (input.browser->engine != Engine::kChromium) {
        return DispatchByWebDriver(input, action);
    }
    switch (action.kind) {
        case Action::kMove: {
            const std::optional<CssPoint> point = CssPointOf(*input.browser, action.at);
            if (!point) {
                return false;
            }
            // Kept for the presses and releases that follow, which carry no place of their own.
            input.pointer_x = point->x;
            input.pointer_y = point->y;
            return Mouse(input, "mouseMoved", "none", 0);
        }
        case Action::kPress:
            // The bit is set before the event goes out, as a DOM mousedown counts its own button:
            // left pressed while right is held sends 1 | 2 = 3.
            input.buttons |= ButtonNamed(action.name)->bit;
            // The click count is 1 for every press, so repeated clicks arrive as single clicks and
            // not as a double click.
            return Mouse(input, "mousePressed", ButtonNamed(action.name)->name, 1);
        case Action::kRelease:
            // Cleared before the event, as a mouseup no longer counts the button let go: from 3,
            // releasing left sends 2.
            input.buttons &= ~ButtonNamed(action.name)->bit;
            return Mouse(input, "mouseReleased", ButtonNamed(action.name)->name, 1);
        case Action::kKeyDown:
        case Action::kKeyUp:
            return KeyEvent(*input.browser, *KeyNamed(action.name),
                            action.kind == Action::kKeyDown);
        case Action::kTap:
            return Tap(*input.browser, action.at);
    }
    // Each case above returns, so only a kind outside the enum gets here.
    return false;
}

}  // namespace

bool SendWebInput(WebInput& input, const std::vector<std::string>& args) {
    const std::optional<std::vector<Action>> actions = Translate(args);
    if (!actions) {
        input.browser->error = "no input the browser can send for these xdotool arguments";
        return false;
    }
    for (const Action& action : *actions) {
        // Stops at the first failure. What was sent before stays in effect, so a key or button may
        // still be down when this returns false.
        if (!Dispatch(input, action)) {
            return false;
        }
        // The wait follows the last action too, so a trailing delay has passed by the time the
        // caller goes on.
        std::this_thread::sleep_for(std::chrono::milliseconds(action.delay_after_ms));
    }
    return true;
}

}  // namespace e2e
