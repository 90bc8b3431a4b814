/*
 * Asks the browser to evaluate small JavaScript expressions on the game's page and turns the JSON
 * answers into C++ values. An evaluated answer that is missing or of the wrong type becomes an
 * empty string, zero or nullopt, so a polling caller simply asks again. Console text comes instead
 * from what the Browser object has already gathered, and environment variables decide whether the
 * web page is played and from which folder.
 */
#include "web_page.h"

#include <algorithm>
#include <cstdlib>

namespace e2e {

namespace {

// Keeps the low eight bits: a status of -1 reads as 255, and 256 as 0.
constexpr int kStatusBits = 0xff;

std::string StringOf(const std::optional<nlohmann::json>& value) {
    return value && value->is_string() ? value->get<std::string>() : "";
}

}  // namespace

// Each wrapper passes on this and its arguments, so the page's calls still work while counted.
// MessagePort is patched on its prototype, which covers ports made later too.
const char* const kRequestCounterScript = R"js(
window.zorvikRequests = 0;
for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame',
                    'requestIdleCallback', 'postMessage']) {
  const original = window[name];
  if (original) {
    window[name] = function () { window.zorvikRequests++; return original.apply(this, arguments); };
  }
}
const post = MessagePort.prototype.postMessage;
MessagePort.prototype.postMessage = function () {
  window.zorvikRequests++;
  return post.apply(this, arguments);
};
)js";

std::optional<double> PageMetric(Browser& browser, const std::string& name) {
    const std::optional<nlohmann::json> metrics = Call(browser, "Performance.getMetrics");
    if (!metrics) {
        return std::nullopt;
    }
    // The metrics come as a list of name and value pairs, hence the search; a name not listed
    // gives nullopt too.
    for (const nlohmann::json& metric : (*metrics)["metrics"]) {
        if (metric["name"] == name) {
            return metric["value"].get<double>();
        }
    }
    return std::nullopt;
}

bool UsesWeb() {
    const char* server = std::getenv("ZORVIK_E2E_SERVER");
    return server != nullptr && std::string(server) == "web";
}

std::string WebSiteFolder() {
    const char* site = std::getenv("ZORVIK_WEB_SITE");
    // A variable set but empty counts as unset. The default is joined at compile time, so
    // ZORVIK_SOURCE_DIR must be a string literal.
    return site != nullptr && *site != '\0' ? site : ZORVIK_SOURCE_DIR "/build-web/site";
}

std::string PageAddress(const std::string& root, const std::vector<std::string>& arguments) {
    std::string query;
    for (const std::string& argument : arguments) {
        // --letters is ?letters; --lang=xx, which the game has not, is the
        // page's own ?lang=xx.
        const std::string part = argument == "--letters"          ? "letters"
                                 : argument.rfind("--lang=", 0) == 0 ? argument.substr(2)
                                                                     : "";
        if (!part.empty()) {
            // "--letters" then "--lang=pl" gives "?letters&lang=pl"; other arguments add nothing.
            query += (query.empty() ? "?" : "&") + part;
        }
    }
    return root + query;
}

std::string PageState(Browser& browser) {
    return StringOf(Evaluate(browser, "document.body ? document.body.dataset.state || '' : ''"));
}

std::string AwaitPageStarted(Browser& browser, std::chrono::milliseconds timeout) {
    // A timeout is not reported apart: callers must compare the returned state, which may still be
    // "loading".
    AwaitTrue(browser, "!!document.body && document.body.dataset.state !== 'loading'", timeout);
    return PageState(browser);
}

std::optional<int> EndedStatus(Browser& browser) {
    const std::optional<nlohmann::json> status =
        Evaluate(browser,
                 "document.body.dataset.state === 'ended' ? Number(document.body.dataset.status) "
                 ": null");
    if (!status || !status->is_number()) {
        return std::nullopt;
    }
    return status->get<int>() & kStatusBits;
}

std::string PageMessage(Browser& browser) {
    return StringOf(Evaluate(browser, "document.getElementById('message').textContent"));
}

std::string ConsoleText(const Browser& browser, const std::string& level) {
    std::string text;
    for (const ConsoleMessage& message : browser.console) {
        if (message.source == "console" && message.level == level) {
            text += message.text + "\n";
        }
    }
    // Exceptions follow all the console lines, whatever order they happened in.
    if (level == "warning") {
        for (const std::string& exception : browser.exceptions) {
            text += exception + "\n";
        }
    }
    return text;
}

std::chrono::milliseconds WaitingFor(Browser& browser) {
    const std::optional<nlohmann::json> slept =
        Evaluate(browser, "Module.waitingSince ? performance.now() - Module.waitingSince : 0");
    if (!slept || !slept->is_number()) {
        return std::chrono::milliseconds(0);
    }
    // Drops the fraction: 499.9 becomes 499, still short of a 500 ms threshold.
    return std::chrono::milliseconds(static_cast<long>(slept->get<double>()));
}

}  // namespace e2e
