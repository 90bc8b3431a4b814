// A private headless Chromium for one test, the browser counterpart of
// x_server.h, driven through its DevTools protocol over two descriptors
// (--remote-debugging-pipe): the browser reads requests from its
// descriptor 3 and writes replies and events to its descriptor 4, each
// message one JSON text ending in a '\0'. Every call here is synchronous
// and bounded in time, so a hung browser fails the call, never the test
// run; the events that arrive while a call waits are kept in the Browser.
#ifndef ZORVIK_TESTS_E2E_BROWSER_H
#define ZORVIK_TESTS_E2E_BROWSER_H

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "colour.h"
#include "websocket.h"

namespace e2e {

// A line the page wrote to its console, or the browser logged about it.
struct ConsoleMessage {
    // As the protocol names it: "log", "info", "warning", "error",
    // "debug", ... for the page's console calls; "verbose", "info",
    // "warning" or "error" for the browser's log.
    std::string level;
    std::string text;    // the call's arguments, each as the console shows it, one space apart
    std::string source;  // "console" for a console call; the browser's log names its own
                         // ("network", "javascript", "security", ...)
    std::string url;     // the resource or script the browser's log names, if any
};

// The engines the page is tested in, each Debian's own browser driven
// through its own automation interface: Chromium (Blink) over its
// DevTools protocol, Firefox ESR (Gecko) over WebDriver BiDi, its Remote
// Agent's, and WebKitGTK (WebKit, Safari's engine) over W3C WebDriver.
enum class Engine { kChromium, kFirefox, kWebKit };

// The engine of this run: ZORVIK_BROWSER, "chromium" (also when unset
// or empty), "firefox" or "webkit"; nullopt for any other name.
std::optional<Engine> EngineOfRun();

// "Chromium", "Firefox" or "WebKit", for messages and skips.
const char* EngineName(Engine engine);

// One running browser and its page. The caller owns it and ends it with
// StopBrowser; a plain struct, so a test may read or clear what it has
// seen (console, exceptions) as it likes.
struct Browser {
    pid_t pid;
    int requests;         // our end of the browser's descriptor 3
    int replies;          // our end of its descriptor 4
    std::string pending;  // bytes read past the last whole message
    int next_id;
    std::string session;  // Chromium: the page's session id (Target.attachToTarget, flatten); WebKit: WebDriver's
    std::string stderr_path;              // where the browser's standard error goes
    std::vector<ConsoleMessage> console;  // every one seen so far, in order
    std::vector<std::string> exceptions;  // uncaught exceptions (Runtime.exceptionThrown)
    int loads;                            // Page.loadEventFired events seen so far
    bool crashed;                         // the page's renderer died (Inspector.targetCrashed)
    std::string error;                    // why the last call that failed did
    Engine engine = Engine::kChromium;
    WebSocket bidi{};     // Firefox: the WebDriver BiDi session's connection
    std::string context;  // Firefox: the page's browsing context id
    // WebKit: WebKitWebDriver's loopback port (its session id is in
    // session), its Xvfb server, and the time origin of the document
    // last seen, which tells a new load.
    int driver_port = 0;
    pid_t display_pid = 0;
    std::string display;
    double time_origin = 0;
    // Chromium: why a page was not restored from the back/forward cache,
    // each reason Page.backForwardCacheNotUsed gave (e.g.
    // "UnloadHandlerExistsInMainFrame").
    std::vector<std::string> cache_refusals{};
};

// Starts the browser (ZORVIK_CHROMIUM from the environment when set,
// else the chromium found when the build was configured) headless, with
// a new empty profile in scratch/chromium-profile and a 1280 by 1024
// window showing about:blank, whose viewport is 1280 by 881 CSS pixels
// at ratio 1 until SetViewport. It makes no request of its own (no
// background requests, updates or sync) and resolves no host name but
// localhost and 127.0.0.1, so no page reaches off this machine by name.
// --no-sandbox only when running as root, where Chromium refuses to
// start without it. Its standard output and error go to
// scratch/chromium.out and scratch/chromium.err. Attaches to the page
// and enables its Page, Runtime and Log domains. nullopt, with the
// reason in why, when the browser could not be started or did not
// answer within 20 s. device_scale_factor, when above 0, is the
// screen's own device pixel ratio (--force-device-scale-factor), which
// a mobile viewport (SetMobileViewport) keeps: the ratio a phone's
// screen has, drawn at, where an emulated one would resample.
//
// With ZORVIK_BROWSER=firefox, Firefox ESR instead (ZORVIK_FIREFOX, else
// the one found at configure time), headless, with a new profile in
// scratch/firefox-profile whose settings keep it off the network but for
// the loopback interface (every other host goes through a proxy that
// refuses) and show colours as the page wrote them, a 1280 by 1024
// window, listening for WebDriver BiDi on a loopback port of its own
// choosing; its output goes to scratch/firefox.out and .err. The session
// listens for the page's console lines, errors and loads.
//
// With ZORVIK_BROWSER=webkit, WebKitGTK's MiniBrowser, started by
// WebKitWebDriver (ZORVIK_WEBKIT_DRIVER, else the one found at configure
// time) on a loopback port, on a 2000 by 1600 Xvfb server of its own, its
// viewport 1280 by 881; the driver's output goes to scratch/webkit.out
// and .err. device_scale_factor is Chromium's and Firefox's alone. The
// page's console lines are those written after its load event, taken
// whenever WaitUntil looks.
//
// With ProfileUse::kKeep, Chromium and Firefox start on the profile a
// browser before them left in scratch, as a browser started again after
// a crash does (a new one when there is none); WebKit always starts
// afresh.
enum class ProfileUse { kNew, kKeep };
std::optional<Browser> StartBrowser(const std::string& scratch, std::string& why,
                                    double device_scale_factor = 0,
                                    ProfileUse profile = ProfileUse::kNew);

// The command that shows url in a browser window on the X server of the
// environment, for a screen reader to read (headless browsers keep their
// accessibility tree off the desktop's accessibility bus): Chromium with
// the rig's flags that keep it off the network, its accessibility on
// from the start, profile its user data folder; or Firefox ESR with a
// fresh profile in profile (written here, as the rig writes its own),
// which the environment's GNOME_ACCESSIBILITY=1 makes expose its tree.
// Empty when the profile cannot be written.
std::vector<std::string> ShownBrowserCommand(Engine engine, const std::string& profile,
                                             const std::string& url);

// Asks the browser to close (Browser.close), waits up to 5 s for it to
// end, kills it after that, and reaps it. Closes both descriptors.
void StopBrowser(Browser& browser);

// Chromium only (elsewhere nullopt, saying so in browser.error):
// sends method with params to the page's session and reads messages
// until its reply comes, within 10 s, noting every event that arrives
// meanwhile. The reply's result; nullopt, with the reason in
// browser.error, on an error reply, a lost or silent browser.
std::optional<nlohmann::json> Call(Browser& browser, const std::string& method,
                                   const nlohmann::json& params = nlohmann::json::object());

// The same, sent to the browser itself instead of the page (the Target,
// Browser and SystemInfo domains).
std::optional<nlohmann::json> CallBrowser(Browser& browser, const std::string& method,
                                          const nlohmann::json& params = nlohmann::json::object());

// Reads and notes events until done accepts the browser, or timeout has
// passed (false then). Returns at once when done accepts it already.
bool WaitUntil(Browser& browser, const std::function<bool(const Browser&)>& done,
               std::chrono::milliseconds timeout);

// The value of a JavaScript expression in the page, by value, after
// awaiting it when it is a promise; null for undefined. nullopt, with the
// exception's text in browser.error, when it threw or was rejected.
std::optional<nlohmann::json> Evaluate(Browser& browser, const std::string& expression);

// Evaluates expression every few milliseconds until it is true, within
// timeout; false, with the reason in browser.error, when it never was.
bool AwaitTrue(Browser& browser, const std::string& expression, std::chrono::milliseconds timeout);

// Loads url in the page and waits up to 30 s for its load event; at once
// for a move within the same document. false, with the browser's reason
// (e.g. "net::ERR_CONNECTION_REFUSED") in browser.error, when the page
// could not be loaded.
bool Navigate(Browser& browser, const std::string& url);

// Loads the page again, as its reload button does, and waits up to 30 s
// for its load event; the page has the keyboard's focus after it.
// false, with the reason in browser.error, when it did not load.
bool Reload(Browser& browser);

// Makes the page's viewport css_width by css_height CSS pixels at
// device_pixel_ratio device pixels each, as a desktop (not mobile)
// screen; it stays so across navigations.
bool SetViewport(Browser& browser, int css_width, int css_height, double device_pixel_ratio);

// Chromium only: makes the page's screen a phone's or tablet's, css_width by css_height
// CSS pixels at the browser's own ratio (StartBrowser's
// device_scale_factor): a mobile viewport that honours the page's meta
// viewport, turned to portrait when it is taller than wide, else to
// landscape, with touch instead of a mouse. Called again, it turns or
// resizes the same page, as a turned phone does. false, with the reason
// in browser.error, on a failed call.
bool SetMobileViewport(Browser& browser, int css_width, int css_height);

// Chromium only: cuts the page off the network (every request fails at once) or gives
// it back. The page's own requests only: a service worker's fetches
// still reach the network.
bool SetOffline(Browser& browser, bool offline);

// Sets the languages the browser tells pages it prefers, most wanted
// first ("fr-FR,fr"): navigator.languages and the Accept-Language of its
// requests, for the pages opened from then on: Chromium through DevTools'
// user agent override, Firefox through WebDriver BiDi's locale override,
// which takes one language alone (false for a list there, with the reason
// in error); WebKitWebDriver has no call for it (false).
bool SetLanguages(Browser& browser, const std::string& languages);

// Runs source, a script, in every document the page loads from now on,
// before the document's own scripts. false, with the reason in
// browser.error, when the browser refused it.
bool AddStartScript(Browser& browser, const std::string& source);

// Performs W3C WebDriver input actions (a list of input sources, each
// with its actions, as WebDriver's "Perform Actions" takes them) on the
// page; returns once they are dispatched. Firefox and WebKit only:
// Chromium's input goes through its Input domain (web_input.h).
bool PerformActions(Browser& browser, const nlohmann::json& actions);

// A picture at device resolution, of any size: RGB, row after row from
// the top.
struct Picture {
    int width;
    int height;
    std::vector<Colour> pixels;
    Colour At(int x, int y) const { return pixels[y * width + x]; }
};

// What the page's viewport shows now, as the screen would show it: the
// viewport's size times the device pixel ratio. nullopt, with the reason
// in browser.error, when it could not be taken or decoded.
std::optional<Picture> Screenshot(Browser& browser);

}  // namespace e2e

#endif
