/*
 * Runs Firefox for the tests over WebDriver BiDi. Starting it writes a profile, spawns the
 * browser, reads the port it chose from its standard error, connects a WebSocket and opens a
 * session on the first page. From then on each call goes through Command, which sends one request
 * and reads messages until its reply comes, while Note stores the events that arrive in between in
 * the Browser. Nothing reads in the background, so console lines, exceptions and loads are noticed
 * only while a command or FirefoxWaitUntil is reading. Failures come back as false or nullopt,
 * with the reason in browser.error or, during the start, in why.
 */
#include "browser_firefox.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base64.h"
#include "browser_engine.h"
#include "process.h"

namespace e2e {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// ListeningPort searches for this text and reads the port from the characters right after it, so
// it has to end exactly where the number begins.
constexpr const char* kListening = "WebDriver BiDi listening on ws://127.0.0.1:";

// A profile that stays on this machine and shows colours as drawn.
// Every address but the loopback's goes to a proxy on the discard port,
// where nothing listens, so it fails at once; no DNS over HTTPS. The
// Remote Agent's own recommended settings (on by default) turn off the
// updates, telemetry and first-run pages.
const char* const kProfileSettings[] = {
    R"(user_pref("network.proxy.type", 1);)",
    R"(user_pref("network.proxy.http", "127.0.0.1");)",
    R"(user_pref("network.proxy.http_port", 9);)",
    R"(user_pref("network.proxy.ssl", "127.0.0.1");)",
    R"(user_pref("network.proxy.ssl_port", 9);)",
    R"(user_pref("network.proxy.no_proxies_on", "localhost, 127.0.0.1");)",
    R"(user_pref("network.trr.mode", 5);)",
    R"(user_pref("network.dns.disablePrefetch", true);)",
    R"(user_pref("network.prefetch-next", false);)",
    R"(user_pref("browser.safebrowsing.malware.enabled", false);)",
    R"(user_pref("browser.safebrowsing.phishing.enabled", false);)",
    R"(user_pref("browser.safebrowsing.downloads.enabled", false);)",
    R"(user_pref("gfx.color_management.mode", 0);)",
    R"(user_pref("browser.shell.checkDefaultBrowser", false);)",
};

// The environment's ZORVIK_FIREFOX wins over the compiled-in one, but a variable that is set and
// empty counts as not set.
std::string FirefoxPath() {
    const char* setting = std::getenv("ZORVIK_FIREFOX");
    return setting != nullptr && *setting != '\0' ? setting : ZORVIK_FIREFOX;
}

// Reads a field of a browser's message without trusting its shape: a value that is no object, a
// missing field and a field of another type all give "". A caller therefore cannot tell a missing
// field from an empty one.
std::string StringAt(const json& object, const char* field) {
    if (!object.is_object()) {
        return "";
    }
    const auto found = object.find(field);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

// The console's level names as Chromium's protocol gives them, which
// the tests read.
std::string ConsoleLevel(const std::string& method) {
    // console.warn() arrives with the method "warn" and becomes "warning"; "log" and "error"
    // already match and pass through.
    if (method == "warn") {
        return "warning";
    }
    return method;
}

// Keeps what the tests look at of an event.
void Note(Browser& browser, const json& message) {
    // Works on events and on anything else ReadMessage returns: a message without a method, such
    // as a late reply, matches no branch and is dropped.
    const std::string method = StringAt(message, "method");
    const json params = message.value("params", json::object());
    if (method == "log.entryAdded") {
        const std::string type = StringAt(params, "type");
        if (type == "console") {
            browser.console.push_back(
                {ConsoleLevel(StringAt(params, "method")), StringAt(params, "text"), "console", ""});
        } else if (type == "javascript") {
            browser.exceptions.push_back(StringAt(params, "text"));
        }
    } else if (method == "browsingContext.load" && StringAt(params, "context") == browser.context) {
        // The subscription names no page, so loads of other contexts, a frame's for example,
        // arrive too; only those of the rig's own page count.
        ++browser.loads;
    }
}

// Reads one message by deadline. What it returns is a JSON object without exception, which Note
// and Command rely on when they call value() and find() on it.
std::optional<json> ReadMessage(Browser& browser, Clock::time_point deadline) {
    const std::optional<std::string> text = ReadText(browser.bidi, deadline);
    if (!text) {
        browser.error = browser.bidi.error;
        return std::nullopt;
    }
    // The last argument turns exceptions off, so text that is not JSON gives a discarded value,
    // which is tested next, instead of a throw.
    json message = json::parse(*text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
        browser.error = "the browser sent a message that is no JSON object";
        return std::nullopt;
    }
    return message;
}

// Sends one command and reads until the reply with its id comes, handing events to Note on the
// way. Gives the reply's result, or nullopt with browser.error naming the method. Only one command
// is under way at a time, so replies need no queue.
std::optional<json> Command(Browser& browser, const std::string& method, const json& params,
                            std::chrono::milliseconds timeout = kCallTimeout) {
    // The id is used up even when the call fails or times out, so that its late reply can never be
    // taken for a later call's.
    const int id = browser.next_id++;
    if (!SendText(browser.bidi, json{{"id", id}, {"method", method}, {"params", params}}.dump())) {
        browser.error = "cannot send " + method + ": " + browser.bidi.error;
        return std::nullopt;
    }
    // One deadline for the whole wait, not for each message: a page that logs without pause cannot
    // keep a call waiting past its timeout.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        std::optional<json> message = ReadMessage(browser, deadline);
        if (!message) {
            browser.error = method + ": " + browser.error;
            return std::nullopt;
        }
        const std::string type = StringAt(*message, "type");
        if (type == "event") {
            Note(browser, *message);
            continue;
        }
        // If call 7 timed out, call 8 may read reply 7 first; 7 is not 8, so it is skipped and
        // reading goes on. The type is checked before get<int>(), since BiDi allows a null id in
        // an error reply.
        const auto reply_id = message->find("id");
        if (reply_id == message->end() || !reply_id->is_number_integer() ||
            reply_id->get<int>() != id) {
            continue;  // a late reply to a call that timed out
        }
        if (type == "error") {
            browser.error = method + " failed: " + StringAt(*message, "error") + " " +
                            StringAt(*message, "message");
            return std::nullopt;
        }
        return message->value("result", json::object());
    }
}

// The loopback port Firefox says it listens on, once it has said so.
std::optional<int> ListeningPort(const Browser& browser, StartDeadline deadline,
                                 std::string& why) {
    // Firefox picks its port itself, so its standard error is read again from the start every 20
    // ms until the announcement is in it.
    while (Clock::now() < deadline) {
        const std::string text = ReadFile(browser.stderr_path);
        if (const size_t at = text.find(kListening); at != std::string::npos) {
            // atoi stops at the first character that is no digit, so whatever follows the port on
            // that line does no harm.
            return std::atoi(text.c_str() + at + std::string(kListening).size());
        }
        std::this_thread::sleep_for(kRetryPause);
    }
    why = "Firefox did not open its Remote Agent; its standard error: " + StderrTail(browser);
    return std::nullopt;
}

// A BiDi session on the browser's first page, with the events the rig
// reads subscribed, all by deadline: on a busy machine the first window
// of a new profile opens long after the Remote Agent listens, and
// session.new answers only then.
bool OpenSession(Browser& browser, StartDeadline deadline) {
    // session.new has to come first, as the other commands need a session. LeftOf is asked anew
    // for each of the three calls, so a slow one leaves less time for those after it.
    if (!Command(browser, "session.new", {{"capabilities", json::object()}}, LeftOf(deadline))) {
        return false;
    }
    // A depth of 0 lists the top-level pages without their frames.
    const std::optional<json> tree =
        Command(browser, "browsingContext.getTree", {{"maxDepth", 0}}, LeftOf(deadline));
    if (!tree || (*tree)["contexts"].empty()) {
        browser.error = "Firefox opened no page: " + browser.error;
        return false;
    }
    // Later commands are aimed at this page and Note compares load events with it, so it is set
    // before the events are subscribed.
    browser.context = StringAt((*tree)["contexts"][0], "context");
    return Command(browser, "session.subscribe",
                   {{"events", {"log.entryAdded", "browsingContext.load"}}}, LeftOf(deadline))
        .has_value();
}

// What the Remote Agent's settings would turn off, for a browser started
// without it: the first-run and what's-new pages, the data policy's tab.
const char* const kShownProfileSettings[] = {
    R"(user_pref("browser.startup.homepage_override.mstone", "ignore");)",
    R"(user_pref("startup.homepage_welcome_url", "");)",
    R"(user_pref("startup.homepage_welcome_url.additional", "");)",
    R"(user_pref("browser.aboutwelcome.enabled", false);)",
    R"(user_pref("datareporting.policy.dataSubmissionEnabled", false);)",
    R"(user_pref("datareporting.policy.dataSubmissionPolicyBypassNotification", true);)",
    R"(user_pref("datareporting.policy.firstRunURL", "");)",
    R"(user_pref("browser.startup.page", 0);)",
    R"(user_pref("browser.newtabpage.enabled", false);)",
    R"(user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);)",
    R"(user_pref("app.update.auto", false);)",
};

// Makes or reuses the profile folder and writes its user.js, which Firefox reads at each start. A
// scale factor of 0 sets none; shown adds the settings for a browser started without the Remote
// Agent.
bool WriteProfile(const std::string& profile, double device_scale_factor, ProfileUse use,
                  bool shown = false) {
    std::error_code error;
    const bool kept = use == ProfileUse::kKeep && std::filesystem::is_directory(profile, error);
    // create_directory gives false for a folder that already exists, so a new profile is refused
    // where one lies already. With kKeep an existing folder is used as it is, and a missing one is
    // made.
    if (!kept && !std::filesystem::create_directory(profile, error)) {
        return false;
    }
    // Opening truncates, so a kept profile gets this start's settings in place of the last one's,
    // while the rest of the folder stays.
    std::ofstream settings(profile + "/user.js");
    for (const char* line : kProfileSettings) {
        settings << line << "\n";
    }
    if (shown) {
        for (const char* line : kShownProfileSettings) {
            settings << line << "\n";
        }
    }
    // The preference is a string, hence the inner quotes: a factor of 2 writes "2", not a bare
    // number.
    if (device_scale_factor > 0) {
        settings << "user_pref(\"layout.css.devPixelsPerPx\", \"" << device_scale_factor
                 << "\");\n";
    }
    return static_cast<bool>(settings);
}

// A BiDi remote value as the JSON value it serialises: null for
// undefined, objects with string keys, special numbers as JSON has none.
json FromRemoteValue(const json& remote) {
    const std::string type = StringAt(remote, "type");
    // undefined and null carry no value field. A list or an object may come without one too; the
    // null that stands in for it has nothing to loop over, so the result is then empty.
    const json value = remote.value("value", json());
    if (type == "string" || type == "boolean") {
        return value;
    }
    if (type == "number") {
        if (value.is_number()) {
            return value;
        }
        return value == "-0" ? json(0) : json();  // NaN and the infinities: JSON's null
    }
    if (type == "array") {
        json list = json::array();
        for (const json& item : value) {
            list.push_back(FromRemoteValue(item));
        }
        return list;
    }
    if (type == "object") {
        json object = json::object();
        // BiDi sends an object as a list of key and value pairs: {three: 3} comes as [["three",
        // {"type": "number", "value": 3}]] and becomes {"three": 3}. A pair whose key is no string
        // is left out.
        for (const json& pair : value) {
            if (pair.size() == 2 && pair[0].is_string()) {
                object[pair[0].get<std::string>()] = FromRemoteValue(pair[1]);
            }
        }
        return object;
    }
    // null and undefined end here, and so does every type not handled above, such as a function or
    // a date.
    return json();
}

}  // namespace

// Writes the profile but starts nothing: the caller gets the command line to run, or an empty one
// when the profile could not be made, as when the folder already exists.
std::vector<std::string> FirefoxShownCommand(const std::string& profile, const std::string& url) {
    if (!WriteProfile(profile, 0, ProfileUse::kNew, true)) {
        return {};
    }
    return {FirefoxPath(), "--no-remote", "--new-instance", "--profile", profile, url};
}

// Once the process is spawned, each failing path goes through StopFirefox before it returns, so no
// browser is left running behind a nullopt.
std::optional<Browser> StartFirefox(const std::string& scratch, std::string& why,
                                    double device_scale_factor, ProfileUse use) {
    const std::string profile = scratch + "/firefox-profile";
    if (!WriteProfile(profile, device_scale_factor, use)) {
        why = "cannot make a new profile folder " + profile;
        return std::nullopt;
    }
    // The values are matched to Browser's members by position, so a change to the order of those
    // members has to be followed here.
    Browser browser{0, -1, -1, "", 1, "", scratch + "/firefox.err", {}, {}, 0, false, "",
                    Engine::kFirefox, {}, "", 0, 0, "", 0};
    // Port 0 lets the system choose a free one, so browsers can run side by side; ListeningPort
    // then finds out which it was. about:blank is the page that OpenSession takes as the rig's
    // own.
    const std::vector<std::string> argv{FirefoxPath(), "--headless", "--no-remote",
                                        "--remote-debugging-port=0", "--window-size=1280,1024",
                                        "--profile", profile, "about:blank"};
    // Taken before the spawn, so that process start, port, connection and session all draw on the
    // same time.
    const StartDeadline deadline = StartDeadlineFromNow();
    const std::optional<pid_t> pid =
        Spawn({argv, EnvironmentWith({"DISPLAY", "WAYLAND_DISPLAY"}, {}), "",
               scratch + "/firefox.out", browser.stderr_path});
    if (!pid) {
        why = "cannot start " + argv[0];
        return std::nullopt;
    }
    browser.pid = *pid;
    const std::optional<int> port = ListeningPort(browser, deadline, why);
    std::optional<WebSocket> socket;
    if (port) {
        socket = ConnectWebSocket(*port, "/session", LeftOf(deadline), why);
    }
    // Reached with no port or with no connection; why has been filled in by whichever step failed.
    if (!socket) {
        StopFirefox(browser);
        return std::nullopt;
    }
    browser.bidi = *socket;
    if (!OpenSession(browser, deadline)) {
        // The message is put together before StopFirefox, whose closing command can overwrite
        // browser.error.
        why = argv[0] + " did not come up: " + browser.error + "; its standard error: " +
              StderrTail(browser);
        StopFirefox(browser);
        return std::nullopt;
    }
    return browser;
}

// Asks first, then forces: up to 2 seconds for an answer to browser.close, up to 5 more for the
// process to end, then a kill. The answer is ignored, since Firefox may be gone before it sends
// one.
void StopFirefox(Browser& browser) {
    if (browser.bidi.socket >= 0) {
        Command(browser, "browser.close", json::object(), kClosingCallTimeout);
    }
    CloseWebSocket(browser.bidi);
    if (!WaitForEnd(browser.pid, kStopTimeout)) {
        KillAndReap(browser.pid);
    }
}

// Tests done before reading anything, so a condition already met returns at once, and again after
// each message. Between messages nothing is tested, so done should depend on what Note changes in
// the Browser, not on the clock.
bool FirefoxWaitUntil(Browser& browser, const std::function<bool(const Browser&)>& done,
                      std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done(browser)) {
        const std::optional<json> message = ReadMessage(browser, deadline);
        if (!message) {
            return false;
        }
        Note(browser, *message);
    }
    return true;
}

// A promise is awaited and its settled value returned; a rejected one counts as an exception. An
// expression giving undefined returns a JSON null, which is not the nullopt of a failure.
std::optional<json> FirefoxEvaluate(Browser& browser, const std::string& expression) {
    const std::optional<json> result =
        Command(browser, "script.evaluate",
                {{"expression", expression},
                 {"target", {{"context", browser.context}}},
                 {"awaitPromise", true},
                 {"resultOwnership", "none"}});
    if (!result) {
        return std::nullopt;
    }
    // A script that throws is still a successful command to BiDi, so Command returns a result and
    // the exception has to be looked for here.
    if (StringAt(*result, "type") == "exception") {
        browser.error = StringAt(result->value("exceptionDetails", json::object()), "text");
        return std::nullopt;
    }
    return FromRemoteValue(result->value("result", json::object()));
}

// With "complete" the reply comes only after the page's load event, hence the longer timeout. That
// event is read on the way, so browser.loads has usually counted it by then.
bool FirefoxNavigate(Browser& browser, const std::string& url) {
    if (!Command(browser, "browsingContext.navigate",
                 {{"context", browser.context}, {"url", url}, {"wait", "complete"}},
                 kLoadTimeout)) {
        browser.error = "cannot load " + url + ": " + browser.error;
        return false;
    }
    return true;
}

bool FirefoxReload(Browser& browser) {
    // A page loaded again in headless Firefox has lost the focus that the
    // first load gave it (the game is told it was hidden); activating the
    // page gives it back, as a person's click on the window would.
    if (!Command(browser, "browsingContext.reload",
                 {{"context", browser.context}, {"wait", "complete"}}, kLoadTimeout)) {
        browser.error = "the page did not load again: " + browser.error;
        return false;
    }
    // False here means that the page did load again but could not be activated.
    return Command(browser, "browsingContext.activate", {{"context", browser.context}})
        .has_value();
}

// The size is in CSS pixels: 513 wide at ratio 2 makes a screenshot 1026 pixels wide. A ratio of 0
// or less is left out of the command, which then leaves the page's ratio alone.
bool FirefoxSetViewport(Browser& browser, int css_width, int css_height, double ratio) {
    json params{{"context", browser.context},
                {"viewport", {{"width", css_width}, {"height", css_height}}}};
    if (ratio > 0) {
        params["devicePixelRatio"] = ratio;
    }
    return Command(browser, "browsingContext.setViewport", params).has_value();
}

// BiDi takes a function, not a bare script, so source is wrapped in one and what it declares with
// const, let or var stays local to it. The line break before the closing brace keeps a // comment
// at the end of source from swallowing the brace.
bool FirefoxAddStartScript(Browser& browser, const std::string& source) {
    return Command(browser, "script.addPreloadScript",
                   {{"functionDeclaration", "() => {\n" + source + "\n}"},
                    {"contexts", {browser.context}}})
        .has_value();
}

bool FirefoxSetLanguage(Browser& browser, const std::string& language) {
    return Command(browser, "emulation.setLocaleOverride",
                   {{"locale", language}, {"contexts", {browser.context}}})
        .has_value();
}

// The reply comes only once all the actions have been played, so the timeout grows with their
// number.
bool FirefoxPerformActions(Browser& browser, const json& actions) {
    return Command(browser, "input.performActions",
                   {{"context", browser.context}, {"actions", actions}}, ActionsTimeout(actions))
        .has_value();
}

// The command's defaults are what is wanted here, the viewport alone and PNG; the picture comes as
// base64 text in data.
std::optional<std::string> FirefoxScreenshotPng(Browser& browser) {
    const std::optional<json> result =
        Command(browser, "browsingContext.captureScreenshot", {{"context", browser.context}});
    if (!result) {
        return std::nullopt;
    }
    return DecodeBase64(StringAt(*result, "data"));
}

}  // namespace e2e
