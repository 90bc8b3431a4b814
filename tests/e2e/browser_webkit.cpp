#include "browser_webkit.h"

#include <signal.h>

#include <cstdlib>
#include <thread>

#include "base64.h"
#include "browser_engine.h"
#include "http_client.h"
#include "process.h"
#include "x_server.h"

namespace e2e {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr auto kStartTimeout = std::chrono::milliseconds(30000);
// The X screen, with room for the window's frame around the largest
// viewport a test asks for; and the viewport it starts with, the one a
// 1280 by 1024 window of the other engines gives.
constexpr int kScreenWidth = 2000;
constexpr int kScreenHeight = 1600;
constexpr int kStartWidth = 1280;
constexpr int kStartHeight = 881;
constexpr int kSizingAttempts = 3;
constexpr auto kResizeTimeout = std::chrono::milliseconds(2000);

// Runs the expression given as the first argument as a script of the
// page's own (an indirect eval: global scope, the last statement's
// value), awaits it, and hands back its value or what it threw. A
// synchronous script, which WebDriver awaits when it gives a promise:
// an asynchronous one would have the driver set a timer in the page,
// which the idle page's tests count.
constexpr const char* kEvaluator =
    "return Promise.resolve().then(() => (0, eval)(arguments[0])).then("
    " value => ({value: value === undefined ? null : value}),"
    " error => ({error: String(error)}));";

// Keeps the page's console lines, from the moment it runs, for the rig
// to take; and tells which document it is, by its time origin.
constexpr const char* kConsoleGatherer = R"js((() => {
    if (!window.zorvikConsole) {
        window.zorvikConsole = [];
        for (const [method, level] of [['log', 'log'], ['info', 'info'], ['warn', 'warning'],
                                       ['error', 'error']]) {
            const original = console[method].bind(console);
            console[method] = (...args) => {
                window.zorvikConsole.push([level, args.map(String).join(' ')]);
                original(...args);
            };
        }
        addEventListener('error', event => window.zorvikConsole.push(['exception', String(event.message)]));
    }
    const taken = window.zorvikConsole.splice(0);
    return [performance.timeOrigin, taken];
})())js";

std::string WebKitDriverPath() {
    const char* setting = std::getenv("ZORVIK_WEBKIT_DRIVER");
    return setting != nullptr && *setting != '\0' ? setting : ZORVIK_WEBKIT_DRIVER;
}

std::string SessionPath(const Browser& browser, const std::string& command) {
    return "/session/" + browser.session + command;
}

// A WebDriver command's value; nullopt, with the error in browser.error.
std::optional<json> Command(Browser& browser, const std::string& method, const std::string& path,
                            const json& body = json(),
                            std::chrono::milliseconds timeout = kCallTimeout) {
    std::string why;
    const std::optional<HttpReply> reply =
        HttpRequest(browser.driver_port, method, path, body.is_null() ? "" : body.dump(), timeout, why);
    if (!reply) {
        browser.error = why;
        return std::nullopt;
    }
    const json answer = json::parse(reply->body, nullptr, false);
    const json value = answer.is_object() ? answer.value("value", json()) : json();
    if (reply->status != 200) {
        browser.error = method + " " + path + " failed (" + std::to_string(reply->status) +
                        "): " + (value.is_object() ? value.value("message", reply->body) : reply->body);
        return std::nullopt;
    }
    // In place: json converts itself to an optional too, which makes a
    // plain return ambiguous on newer compilers.
    return std::optional<json>(std::in_place, value);
}

// Takes what the page's console said since the last look, and counts a
// new document as a load.
bool Gather(Browser& browser) {
    const std::optional<json> result =
        Command(browser, "POST", SessionPath(browser, "/execute/sync"),
                {{"script", std::string("return ") + kConsoleGatherer}, {"args", json::array()}});
    if (!result || !result->is_array() || result->size() != 2) {
        return false;
    }
    const double origin = (*result)[0].get<double>();
    if (origin != browser.time_origin) {
        browser.time_origin = origin;
        ++browser.loads;
    }
    for (const json& line : (*result)[1]) {
        const std::string level = line[0].get<std::string>();
        if (level == "exception") {
            browser.exceptions.push_back(line[1].get<std::string>());
        } else {
            browser.console.push_back({level, line[1].get<std::string>(), "console", ""});
        }
    }
    return true;
}

bool AwaitDriver(Browser& browser) {
    const auto deadline = Clock::now() + kStartTimeout;
    std::string why;
    while (Clock::now() < deadline) {
        if (HttpRequest(browser.driver_port, "GET", "/status", "", kCallTimeout, why)) {
            return true;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
    browser.error = "WebKitWebDriver did not answer: " + why;
    return false;
}

}  // namespace

std::optional<Browser> StartWebKit(const std::string& scratch, std::string& why) {
    if (WebKitDriverPath().empty() || std::string(ZORVIK_WEBKIT_BROWSER).empty()) {
        why = "this build found no WebKitWebDriver and MiniBrowser (webkit2gtk-driver): no run "
              "in WebKit";
        return std::nullopt;
    }
    Browser browser{0, -1, -1, "", 1, "", scratch + "/webkit.err", {}, {}, 0, false, "",
                    Engine::kWebKit, {}, "", 0, 0, "", 0};
    const std::optional<XServer> display =
        StartXServer(scratch + "/webkit-xvfb.log", kScreenWidth, kScreenHeight);
    if (!display) {
        why = "cannot start an X server for WebKit";
        return std::nullopt;
    }
    browser.display_pid = display->pid;
    browser.display = display->display;
    browser.driver_port = FreeLoopbackPort();
    const std::string driver = WebKitDriverPath();
    const std::optional<pid_t> pid =
        Spawn({{driver, "--port=" + std::to_string(browser.driver_port), "--host=local"},
               EnvironmentWith({"DISPLAY", "WAYLAND_DISPLAY"}, {"DISPLAY=" + browser.display}), "",
               scratch + "/webkit.out", browser.stderr_path});
    if (!pid) {
        why = "cannot start " + driver;
        StopWebKit(browser);
        return std::nullopt;
    }
    browser.pid = *pid;
    const json capabilities{
        {"capabilities",
         {{"alwaysMatch",
           {{"webkitgtk:browserOptions",
             {{"binary", ZORVIK_WEBKIT_BROWSER}, {"args", json::array({"--automation"})}}}}}}}};
    const std::optional<json> session =
        AwaitDriver(browser) ? Command(browser, "POST", "/session", capabilities, kStartTimeout)
                             : std::nullopt;
    if (!session || !session->contains("sessionId")) {
        why = driver + " did not come up: " + browser.error;
        StopWebKit(browser);
        return std::nullopt;
    }
    browser.session = (*session)["sessionId"].get<std::string>();
    if (!WebKitSetViewport(browser, kStartWidth, kStartHeight)) {
        why = "cannot size WebKit's window: " + browser.error;
        StopWebKit(browser);
        return std::nullopt;
    }
    return browser;
}

void StopWebKit(Browser& browser) {
    if (!browser.session.empty()) {
        Command(browser, "DELETE", SessionPath(browser, ""));
        browser.session.clear();
    }
    if (browser.pid > 0 && !WaitForEnd(browser.pid, std::chrono::milliseconds(0))) {
        kill(browser.pid, SIGTERM);
        if (!WaitForEnd(browser.pid, kStopTimeout)) {
            KillAndReap(browser.pid);
        }
    }
    if (browser.display_pid > 0) {
        StopXServer({browser.display_pid, browser.display});
        browser.display_pid = 0;
    }
}

bool WebKitWaitUntil(Browser& browser, const std::function<bool(const Browser&)>& done,
                     std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        Gather(browser);  // a document between two loads answers nothing: looked at again
        if (done(browser)) {
            return true;
        }
        if (Clock::now() >= deadline) {
            browser.error = "not seen in time";
            return false;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

std::optional<json> WebKitEvaluate(Browser& browser, const std::string& expression) {
    const std::optional<json> result =
        Command(browser, "POST", SessionPath(browser, "/execute/sync"),
                {{"script", kEvaluator}, {"args", json::array({expression})}});
    if (!result) {
        return std::nullopt;
    }
    if (result->is_object() && result->contains("error")) {
        browser.error = (*result)["error"].get<std::string>();
        return std::nullopt;
    }
    return result->is_object() ? result->value("value", json()) : json();
}

bool WebKitNavigate(Browser& browser, const std::string& url) {
    if (!Command(browser, "POST", SessionPath(browser, "/url"), {{"url", url}}, kLoadTimeout)) {
        browser.error = "cannot load " + url + ": " + browser.error;
        return false;
    }
    return Gather(browser);
}

bool WebKitReload(Browser& browser) {
    if (!Command(browser, "POST", SessionPath(browser, "/refresh"), json::object(), kLoadTimeout)) {
        browser.error = "the page did not load again: " + browser.error;
        return false;
    }
    return Gather(browser);
}

// The viewport's size once it is css_width by css_height, or as it is
// after kResizeTimeout: the window's new size reaches the page a moment
// after WebDriver has answered.
std::optional<std::pair<int, int>> AwaitViewport(Browser& browser, int css_width, int css_height) {
    const auto deadline = Clock::now() + kResizeTimeout;
    for (;;) {
        const std::optional<json> inner = WebKitEvaluate(browser, "[innerWidth, innerHeight]");
        if (!inner) {
            return std::nullopt;
        }
        const std::pair<int, int> shown{(*inner)[0].get<int>(), (*inner)[1].get<int>()};
        if ((shown.first == css_width && shown.second == css_height) || Clock::now() >= deadline) {
            return shown;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

bool WebKitSetViewport(Browser& browser, int css_width, int css_height) {
    // The window's size is the viewport's plus its frame, found by
    // asking the page after a first try.
    int width = css_width;
    int height = css_height;
    for (int attempt = 0; attempt < kSizingAttempts; ++attempt) {
        if (!Command(browser, "POST", SessionPath(browser, "/window/rect"),
                     {{"width", width}, {"height", height}})) {
            browser.error += " (" + std::to_string(width) + " by " + std::to_string(height) + ")";
            return false;
        }
        const std::optional<std::pair<int, int>> shown =
            AwaitViewport(browser, css_width, css_height);
        if (!shown) {
            return false;
        }
        if (shown->first == css_width && shown->second == css_height) {
            return true;
        }
        width += css_width - shown->first;
        height += css_height - shown->second;
    }
    browser.error = "WebKit's window does not take a viewport of " + std::to_string(css_width) +
                    " by " + std::to_string(css_height);
    return false;
}

bool WebKitPerformActions(Browser& browser, const json& actions) {
    return Command(browser, "POST", SessionPath(browser, "/actions"), {{"actions", actions}},
                   ActionsTimeout(actions))
        .has_value();
}

std::optional<std::string> WebKitScreenshotPng(Browser& browser) {
    const std::optional<json> data = Command(browser, "GET", SessionPath(browser, "/screenshot"));
    if (!data || !data->is_string()) {
        return std::nullopt;
    }
    return DecodeBase64(data->get<std::string>());
}

}  // namespace e2e
