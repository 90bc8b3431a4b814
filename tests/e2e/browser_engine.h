// What the browser rig's three engines share (Chromium's DevTools,
// Firefox's WebDriver BiDi, WebKitWebDriver): how long it waits on a
// browser, and what of its standard error a failure shows. Each engine's
// time to start is its own.
#ifndef ZORVIK_TESTS_E2E_BROWSER_ENGINE_H
#define ZORVIK_TESTS_E2E_BROWSER_ENGINE_H

#include <chrono>
#include <cstddef>
#include <string>

#include "browser.h"

namespace e2e {

inline constexpr auto kCallTimeout = std::chrono::milliseconds(10000);  // one call's answer
inline constexpr auto kLoadTimeout = std::chrono::milliseconds(30000);  // a page's load
inline constexpr auto kStopTimeout = std::chrono::milliseconds(5000);   // the browser's end
// A call made while the browser closes, which may never be answered.
inline constexpr auto kClosingCallTimeout = std::chrono::milliseconds(2000);
// Between two looks at what has not happened yet.
inline constexpr auto kRetryPause = std::chrono::milliseconds(20);

// How long a WebDriver "perform actions" call may take: a call's time,
// and 100 ms more for each of the actions, which a driver plays out one
// after another (a burst of a hundred key presses takes seconds on a
// busy machine).
std::chrono::milliseconds ActionsTimeout(const nlohmann::json& actions);

// The last 2,000 bytes of what browser has written on standard error so
// far (all of it when shorter), for a failure's message.
std::string StderrTail(const Browser& browser);

}  // namespace e2e

#endif
