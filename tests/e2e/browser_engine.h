// What the browser rig's three engines share (Chromium's DevTools,
// Firefox's WebDriver BiDi, WebKitWebDriver): how long it waits on a
// browser, and what of its standard error a failure shows. Every wait
// here is room for a slow machine (waits.h); none measures the page.
#ifndef ZORVIK_TESTS_E2E_BROWSER_ENGINE_H
#define ZORVIK_TESTS_E2E_BROWSER_ENGINE_H

#include <chrono>
#include <cstddef>
#include <string>

#include "browser.h"
#include "waits.h"

namespace e2e {

inline constexpr auto kCallTimeout = kAnswerRoom;  // one call's answer
inline constexpr auto kLoadTimeout = kShowRoom;    // a page's load
// The browser's end once asked to close, after which it is killed.
inline constexpr auto kStopTimeout = std::chrono::milliseconds(5000);
// A call made while the browser closes, which may never be answered.
inline constexpr auto kClosingCallTimeout = std::chrono::milliseconds(2000);
// Between two looks at what has not happened yet.
inline constexpr auto kRetryPause = std::chrono::milliseconds(20);

// A browser's start is one deadline, kStartRoom after its spawn, for
// every step up to its first page ready (a loaded two-core machine takes
// Firefox well over ten seconds to open the first window of a new
// profile). What is left of it for the next step, and none once past.
using StartDeadline = std::chrono::steady_clock::time_point;
StartDeadline StartDeadlineFromNow();
std::chrono::milliseconds LeftOf(StartDeadline deadline);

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
