// The game as a web page in a headless browser, the harness's third
// display server beside the X server and the compositor: what the page
// says of the game it runs, read through the browser (browser.h).
#ifndef ZORVIK_TESTS_E2E_WEB_PAGE_H
#define ZORVIK_TESTS_E2E_WEB_PAGE_H

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "browser.h"

namespace e2e {

// Whether this test run plays the web page: ZORVIK_E2E_SERVER is "web".
bool UsesWeb();

// The folder of the page as tools/build-web.sh puts it together:
// ZORVIK_WEB_SITE when set, else build-web/site beside the build's
// sources.
std::string WebSiteFolder();

// The page's address under root ("http://127.0.0.1:PORT/"), with what
// the game's arguments ask of it: "--letters" is "?letters", and
// "--lang=xx" (the page's alone) is "?lang=xx".
std::string PageAddress(const std::string& root, const std::vector<std::string>& arguments);

// What the page is doing, as it marks it on its body: "loading",
// "playing", "ended" or "failed"; empty when it cannot be read.
std::string PageState(Browser& browser);

// Waits up to timeout for the page to leave "loading"; its state then.
std::string AwaitPageStarted(Browser& browser, std::chrono::milliseconds timeout);

// The status the game ended with (the page's "ended" state), as a
// process's exit status would carry it (0 to 255); nullopt while it runs.
std::optional<int> EndedStatus(Browser& browser);

// The text the page shows beside the board; empty when none.
std::string PageMessage(Browser& browser);

// What the game wrote to the console at level ("log" for its standard
// output, "warning" for its standard error), a line each, every line
// ended; with "warning", every uncaught exception of the page too.
std::string ConsoleText(const Browser& browser, const std::string& level);

// A script that, run before the page's own (Page.addScriptToEvaluateOnNewDocument),
// counts in window.zorvikRequests every timer, animation frame, idle
// callback and message the page's scripts ask for.
extern const char* const kRequestCounterScript;

// One of the renderer's performance metrics ("TaskDuration",
// "ScriptDuration": seconds so far); needs Performance.enable. nullopt
// when the browser did not answer.
std::optional<double> PageMetric(Browser& browser, const std::string& name);

// How long the game has slept in its wait for input; 0 while it runs,
// waits for a frame, or has ended.
std::chrono::milliseconds WaitingFor(Browser& browser);

}  // namespace e2e

#endif
