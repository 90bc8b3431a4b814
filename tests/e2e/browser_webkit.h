// WebKitGTK behind browser.h: its MiniBrowser started by WebKitWebDriver
// on an Xvfb server of its own (WebKitGTK has no headless mode), and
// each of browser.h's calls as a W3C WebDriver command over HTTP on the
// loopback. WebDriver tells no events, so the page's console lines and
// loads are gathered by asking the page (WebKitWaitUntil). browser.cpp
// calls these for a Browser whose engine is WebKit; each does what its
// namesake there documents.
#ifndef ZORVIK_TESTS_E2E_BROWSER_WEBKIT_H
#define ZORVIK_TESTS_E2E_BROWSER_WEBKIT_H

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "browser.h"

namespace e2e {

std::optional<Browser> StartWebKit(const std::string& scratch, std::string& why);
void StopWebKit(Browser& browser);
bool WebKitWaitUntil(Browser& browser, const std::function<bool(const Browser&)>& done,
                     std::chrono::milliseconds timeout);
std::optional<nlohmann::json> WebKitEvaluate(Browser& browser, const std::string& expression);
bool WebKitNavigate(Browser& browser, const std::string& url);
bool WebKitReload(Browser& browser);
bool WebKitSetViewport(Browser& browser, int css_width, int css_height);
bool WebKitPerformActions(Browser& browser, const nlohmann::json& actions);
std::optional<std::string> WebKitScreenshotPng(Browser& browser);

}  // namespace e2e

#endif
