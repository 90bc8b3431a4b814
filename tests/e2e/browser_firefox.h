// Firefox ESR behind browser.h: the browser started with its Remote
// Agent, and each of browser.h's calls as WebDriver BiDi commands over
// the session's WebSocket. browser.cpp calls these for a Browser whose
// engine is Firefox; each does what its namesake there documents.
#ifndef ZORVIK_TESTS_E2E_BROWSER_FIREFOX_H
#define ZORVIK_TESTS_E2E_BROWSER_FIREFOX_H

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "browser.h"

namespace e2e {

// What browser.h's ShownBrowserCommand is for Firefox.
std::vector<std::string> FirefoxShownCommand(const std::string& profile, const std::string& url);
std::optional<Browser> StartFirefox(const std::string& scratch, std::string& why,
                                    double device_scale_factor, ProfileUse use);
void StopFirefox(Browser& browser);
bool FirefoxWaitUntil(Browser& browser, const std::function<bool(const Browser&)>& done,
                      std::chrono::milliseconds timeout);
std::optional<nlohmann::json> FirefoxEvaluate(Browser& browser, const std::string& expression);
bool FirefoxNavigate(Browser& browser, const std::string& url);
bool FirefoxReload(Browser& browser);
bool FirefoxSetViewport(Browser& browser, int css_width, int css_height, double ratio);
bool FirefoxAddStartScript(Browser& browser, const std::string& source);
// WebDriver BiDi's locale override, which sets navigator.languages to
// language alone from Firefox 146 on.
bool FirefoxSetLanguage(Browser& browser, const std::string& language);
bool FirefoxPerformActions(Browser& browser, const nlohmann::json& actions);
// The viewport's picture as PNG bytes; nullopt, with the reason in
// browser.error, when it could not be taken.
std::optional<std::string> FirefoxScreenshotPng(Browser& browser);

}  // namespace e2e

#endif
