/*
 * Starts, drives and stops the browser of the end-to-end tests through one set of functions for
 * three engines. Work for Firefox and WebKit is handed to their own functions, while Chromium is
 * spoken to here, in JSON messages over two socket pairs. A Chromium call sends a request under a
 * fresh id and reads until the reply with that id comes; events met on the way are noted in the
 * Browser, where WaitUntil's conditions look for them. When such a call fails, the reason is in
 * browser.error. A browser that StartBrowser returned must be given to StopBrowser, which ends its
 * process.
 */
#include "browser.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "base64.h"
#include "browser_engine.h"
#include "browser_firefox.h"
#include "browser_webkit.h"
#include "process.h"
#include "send_all.h"
#include "reference.h"

namespace e2e {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// With --remote-debugging-pipe Chromium reads requests on descriptor 3 and writes replies on 4.
// Copies numbered from 10 up cannot be overwritten while those two are put in place.
constexpr int kLowestDescriptor = 10;
constexpr size_t kReadChunk = 1 << 16;
// In Chromium's pipe protocol a null byte ends each message, in both directions.
constexpr char kMessageEnd = '\0';
constexpr const char* kWindowSize = "--window-size=1280,1024";

// Flags of a browser that shows colours as the page wrote them and stays
// off the network unless a page asks. Even then it reaches this machine
// alone: every host name but the loopback ones fails to resolve without
// a DNS query (at start-up the browser would look up a sign-in host).
const std::vector<std::string> kFlags{
    "--headless",
    "--remote-debugging-pipe",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--force-color-profile=srgb",
    "--hide-scrollbars",
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1",
    kWindowSize,
};
// The flags above that make the browser one the rig drives: none shown.
constexpr std::size_t kDrivenFlags = 2;

// The environment variable wins over the path given at build time; a variable set to nothing
// counts as unset.
std::string ChromiumPath() {
    const char* setting = std::getenv("ZORVIK_CHROMIUM");
    return setting != nullptr && *setting != '\0' ? setting : ZORVIK_CHROMIUM;
}

// A connected pair of sockets, both ends above the standard descriptors
// and closed on exec (Spawn's dup2 opens the child's copies).
bool SocketPair(int& ours, int& theirs) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
        return false;
    }
    ours = fcntl(ends[0], F_DUPFD_CLOEXEC, kLowestDescriptor);
    theirs = fcntl(ends[1], F_DUPFD_CLOEXEC, kLowestDescriptor);
    close(ends[0]);
    close(ends[1]);
    // One of the two may be open even when this is false, so the caller must close whichever is
    // not negative.
    return ours >= 0 && theirs >= 0;
}

// The text of one console argument as the console would show it.
std::string ArgumentText(const json& argument) {
    if (!argument.is_object()) {
        return "";
    }
    if (const auto value = argument.find("value"); value != argument.end()) {
        // Strings are taken bare because dump would put JSON quotes around them; a number or true
        // reads the same either way.
        return value->is_string() ? value->get<std::string>() : value->dump();
    }
    // An argument that has no JSON value, such as undefined or a function, comes without one. The
    // fields are tried from the most telling to the barest, so undefined ends up as its type.
    for (const char* field : {"description", "unserializableValue", "type"}) {
        if (const auto found = argument.find(field);
            found != argument.end() && found->is_string()) {
            return found->get<std::string>();
        }
    }
    return "";
}

// Reads a string field without ever throwing on an odd message. A missing field, a field of
// another type and an empty string all give "", so a caller cannot tell them apart.
std::string StringAt(const json& object, const char* field) {
    if (!object.is_object()) {
        return "";
    }
    const auto found = object.find(field);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

// The text of an exception as the protocol describes it: its stack when
// it has one, else the short text ("Uncaught", ...).
std::string ExceptionText(const json& details) {
    const std::string description =
        details.contains("exception") ? StringAt(details["exception"], "description") : "";
    return description.empty() ? StringAt(details, "text") : description;
}

// Keeps what the tests look at of an event.
void Note(Browser& browser, const json& message) {
    const std::string method = StringAt(message, "method");
    const json params = message.value("params", json::object());
    if (!params.is_object()) {
        return;
    }
    if (method == "Runtime.consoleAPICalled") {
        std::string text;
        for (const json& argument : params.value("args", json::array())) {
            text += (text.empty() ? "" : " ") + ArgumentText(argument);
        }
        // Takes the same four-part form as a log entry, with "console" as its source and no
        // address, so that tests can search both kinds in one list.
        browser.console.push_back({StringAt(params, "type"), text, "console", ""});
    } else if (method == "Log.entryAdded") {
        const json entry = params.value("entry", json::object());
        browser.console.push_back({StringAt(entry, "level"), StringAt(entry, "text"),
                                   StringAt(entry, "source"), StringAt(entry, "url")});
    } else if (method == "Runtime.exceptionThrown") {
        browser.exceptions.push_back(
            ExceptionText(params.value("exceptionDetails", json::object())));
    } else if (method == "Page.loadEventFired") {
        // Navigate and Reload compare this count with an earlier one, so a load is noticed even
        // when its event is read while a call waits for its reply.
        ++browser.loads;
    } else if (method == "Inspector.targetCrashed") {
        browser.crashed = true;
    } else if (method == "Page.backForwardCacheNotUsed") {
        for (const json& reason : params.value("notRestoredExplanations", json::array())) {
            browser.cache_refusals.push_back(StringAt(reason, "reason"));
        }
    }
}

// The next whole message, read within deadline; nullopt, with the reason
// in browser.error, when none came or the browser closed its end.
std::optional<json> ReadMessage(Browser& browser, Clock::time_point deadline) {
    for (;;) {
        // One read may bring half a message or several at once. Whole messages are therefore
        // served from the buffer first, and what follows the null byte is kept for the next call.
        if (const size_t end = browser.pending.find(kMessageEnd); end != std::string::npos) {
            // The last argument makes parse return a discarded value instead of throwing. The text
            // is erased before that is checked, so a bad message is not met a second time.
            json message =
                json::parse(browser.pending.begin(), browser.pending.begin() + end, nullptr, false);
            browser.pending.erase(0, end + 1);
            if (message.is_discarded() || !message.is_object()) {
                browser.error = "the browser sent a message that is no JSON object";
                return std::nullopt;
            }
            return message;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd waiting{browser.replies, POLLIN, 0};
        // Never negative: what has come already is read even past the deadline.
        const int ready = poll(&waiting, 1, static_cast<int>(std::max<long>(left.count(), 0)));
        // A signal cut the wait short. The time left is worked out anew on the next round, so
        // interruptions do not lengthen the wait.
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            browser.error = ready == 0 ? "the browser did not answer in time" : "poll failed";
            return std::nullopt;
        }
        char chunk[kReadChunk];
        const ssize_t count = read(browser.replies, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A count of zero means that the other end is closed, often because the browser died, so
        // what it wrote on standard error goes into the reason.
        if (count <= 0) {
            browser.error =
                "the browser closed its end; its standard error: " + StderrTail(browser);
            return std::nullopt;
        }
        browser.pending.append(chunk, static_cast<size_t>(count));
    }
}

// Sends one request and returns its result, noting the events that arrive before the reply. An
// empty session addresses the browser itself; otherwise the request goes to the page attached
// under that session.
std::optional<json> Send(Browser& browser, const std::string& session, const std::string& method,
                         const json& params, std::chrono::milliseconds timeout) {
    const int id = browser.next_id++;
    json request{{"id", id}, {"method", method}, {"params", params}};
    if (!session.empty()) {
        request["sessionId"] = session;
    }
    // kMessageEnd is a single char, so adding it really appends the null byte; as a C string it
    // would add nothing.
    if (!SendAll(browser.requests, request.dump() + kMessageEnd)) {
        browser.error = "cannot send " + method + ": the browser is gone";
        return std::nullopt;
    }
    // One deadline covers all the messages read for this call, so events on the way do not start
    // the time anew.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        std::optional<json> message = ReadMessage(browser, deadline);
        if (!message) {
            browser.error = method + ": " + browser.error;
            return std::nullopt;
        }
        const auto reply_id = message->find("id");
        // Only replies carry an id; a message without one is an event.
        if (reply_id == message->end()) {
            Note(browser, *message);
            continue;
        }
        // A reply to a call that timed out before comes late: skipped.
        if (!reply_id->is_number_integer() || reply_id->get<int>() != id) {
            continue;
        }
        if (const auto failure = message->find("error"); failure != message->end()) {
            browser.error = method + " failed: " + StringAt(*failure, "message") + " " +
                            StringAt(*failure, "data");
            return std::nullopt;
        }
        return message->value("result", json::object());
    }
}

// The first page target's id, once the browser has one; none, with the
// reason in browser.error, when it has none by deadline.
std::optional<std::string> FirstPage(Browser& browser, StartDeadline deadline) {
    while (Clock::now() < deadline) {
        const std::optional<json> targets =
            Send(browser, "", "Target.getTargets", json::object(), LeftOf(deadline));
        if (!targets) {
            return std::nullopt;
        }
        for (const json& target : targets->value("targetInfos", json::array())) {
            if (StringAt(target, "type") == "page") {
                return StringAt(target, "targetId");
            }
        }
        // The browser may answer before its first page exists, so an empty list is no failure yet
        // and the question is put again after a pause.
        std::this_thread::sleep_for(kRetryPause);
    }
    browser.error = "the browser opened no page";
    return std::nullopt;
}

// Attaches to the browser's first page and turns on the events the rig
// reads, all by deadline.
bool AttachToPage(Browser& browser, StartDeadline deadline) {
    const std::optional<std::string> page = FirstPage(browser, deadline);
    if (!page) {
        return false;
    }
    // Flattening lets the page's messages share the browser's pipe, told apart by the sessionId
    // that Send adds. Without it they would have to be wrapped in messages to the target.
    const std::optional<json> attached =
        Send(browser, "", "Target.attachToTarget", {{"targetId", *page}, {"flatten", true}},
             LeftOf(deadline));
    if (!attached) {
        return false;
    }
    browser.session = StringAt(*attached, "sessionId");
    if (browser.session.empty()) {
        return false;
    }
    // Load events, console calls and log entries are sent only after their domains are enabled, so
    // Note would see none of them without this step.
    for (const char* domain : {"Page.enable", "Runtime.enable", "Log.enable"}) {
        if (!Send(browser, browser.session, domain, json::object(), LeftOf(deadline))) {
            return false;
        }
    }
    return true;
}

// Setting each descriptor to -1 makes a second call harmless and keeps StopBrowser from sending a
// request on a closed one.
void CloseDescriptors(Browser& browser) {
    for (int* descriptor : {&browser.requests, &browser.replies}) {
        if (*descriptor >= 0) {
            close(*descriptor);
            *descriptor = -1;
        }
    }
}

// Whether browser is Chromium, saying why not in browser.error.
bool IsChromium(Browser& browser, const std::string& what) {
    if (browser.engine == Engine::kChromium) {
        return true;
    }
    browser.error = what + " is Chromium's alone, not " + EngineName(browser.engine) + "'s";
    return false;
}

// Turns PNG bytes into rows of colours, with pixel (x, y) at index y * width + x. A screenshot
// that could not be taken arrives as an empty optional and leaves by the same way as bytes that
// are no picture.
std::optional<Picture> DecodePicture(Browser& browser, const std::optional<std::string>& png) {
    SDL_Surface* surface =
        png ? IMG_Load_RW(SDL_RWFromConstMem(png->data(), static_cast<int>(png->size())), 1)
            : nullptr;
    if (surface == nullptr) {
        browser.error = "the screenshot is no PNG picture";
        return std::nullopt;
    }
    Picture picture{surface->w, surface->h, {}};
    picture.pixels.reserve(static_cast<size_t>(surface->w) * surface->h);
    // SDL asks for a surface to be locked while its pixels are read directly.
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            picture.pixels.push_back(ColourAt(surface, x, y));
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return picture;
}

std::optional<Browser> StartChromium(const std::string& scratch, std::string& why,
                                     double device_scale_factor, ProfileUse use);

}  // namespace

// A start has several steps that share this one deadline; each gets only the time that LeftOf says
// remains, so slow early steps do not add up to a longer start.
StartDeadline StartDeadlineFromNow() { return Clock::now() + kStartRoom; }

std::chrono::milliseconds LeftOf(StartDeadline deadline) {
    // Held at zero or above, so a step begun after the deadline gets no waiting time rather than a
    // negative one.
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                    std::chrono::milliseconds(0));
}

// Allows 100 ms on top of the usual call timeout for each action of each input source: two sources
// with ten actions each add two seconds. A source without an "actions" list adds nothing.
std::chrono::milliseconds ActionsTimeout(const json& actions) {
    constexpr auto kEachAction = std::chrono::milliseconds(100);
    std::size_t count = 0;
    for (const json& source : actions) {
        count += source.value("actions", json::array()).size();
    }
    return kCallTimeout + kEachAction * static_cast<int>(count);
}

// Keeps the last 2000 bytes, since a browser's closing words are the likeliest to explain why it
// ended, and a long log would drown the failure message.
std::string StderrTail(const Browser& browser) {
    constexpr std::size_t kShown = 2000;
    const std::string text = ReadFile(browser.stderr_path);
    return text.size() > kShown ? text.substr(text.size() - kShown) : text;
}

// An unset or empty variable chooses Chromium. nullopt is kept for a name that is set but unknown,
// so a misspelt one stops the run instead of quietly testing another engine.
std::optional<Engine> EngineOfRun() {
    const char* setting = std::getenv("ZORVIK_BROWSER");
    const std::string name = setting != nullptr ? setting : "";
    if (name.empty() || name == "chromium") {
        return Engine::kChromium;
    }
    if (name == "firefox") {
        return Engine::kFirefox;
    }
    if (name == "webkit") {
        return Engine::kWebKit;
    }
    return std::nullopt;
}

const char* EngineName(Engine engine) {
    // Without a default case a compiler can warn when an engine is added but not named here; the
    // return after the switch covers values outside the enumeration.
    switch (engine) {
        case Engine::kChromium:
            return "Chromium";
        case Engine::kFirefox:
            return "Firefox";
        case Engine::kWebKit:
            return "WebKit";
    }
    return "";
}

// Builds the command for a browser that opens url in a visible window. It starts nothing itself;
// the caller runs the result.
std::vector<std::string> ShownBrowserCommand(Engine engine, const std::string& profile,
                                             const std::string& url) {
    if (engine == Engine::kFirefox) {
        return FirefoxShownCommand(profile, url);
    }
    std::vector<std::string> argv{ChromiumPath()};
    // Leaves out --headless and --remote-debugging-pipe by position, so these two must stay first
    // in kFlags and kDrivenFlags must match their number.
    argv.insert(argv.end(), kFlags.begin() + kDrivenFlags, kFlags.end());
    // The accessibility flag builds the page's accessibility tree even when no assistive program
    // is detected, and the basic password store keeps the desktop's keyring from being asked.
    argv.insert(argv.end(), {"--user-data-dir=" + profile, "--force-renderer-accessibility",
                             "--window-position=0,0", "--password-store=basic",
                             "--no-default-browser-check"});
    // Chromium refuses to start as root while its sandbox is on.
    if (geteuid() == 0) {
        argv.push_back("--no-sandbox");
    }
    argv.push_back(url);
    return argv;
}

std::optional<Browser> StartBrowser(const std::string& scratch, std::string& why,
                                    double device_scale_factor, ProfileUse profile) {
    const std::optional<Engine> engine = EngineOfRun();
    if (!engine) {
        // getenv cannot give null here: EngineOfRun fails only on a name that is set and not
        // empty.
        why = std::string("ZORVIK_BROWSER is ") + std::getenv("ZORVIK_BROWSER") +
              ", not chromium, firefox or webkit";
        return std::nullopt;
    }
    if (*engine == Engine::kFirefox) {
        return StartFirefox(scratch, why, device_scale_factor, profile);
    }
    if (*engine == Engine::kWebKit) {
        // StartWebKit takes neither the scale factor nor the profile use, so both are without
        // effect for this engine.
        return StartWebKit(scratch, why);
    }
    return StartChromium(scratch, why, device_scale_factor, profile);
}

namespace {

std::optional<Browser> StartChromium(const std::string& scratch, std::string& why,
                                     double device_scale_factor, ProfileUse use) {
    const std::string profile = scratch + "/chromium-profile";
    std::error_code error;
    // An existing folder is used again only with kKeep. Otherwise create_directory must make a new
    // one, and as it returns false for a folder already there, a second start in the same scratch
    // folder fails instead of picking up old state.
    const bool kept = use == ProfileUse::kKeep && std::filesystem::is_directory(profile, error);
    if (!kept && !std::filesystem::create_directory(profile, error)) {
        why = "cannot make a new profile folder " + profile;
        return std::nullopt;
    }
    // The values follow the order of Browser's fields, so a field added or moved there must be
    // matched here. Both descriptors begin at -1 so that CloseDescriptors skips one that was never
    // opened.
    Browser browser{0, -1, -1, "", 1, "", scratch + "/chromium.err", {}, {}, 0, false, "",
                    Engine::kChromium, {}, "", 0, 0, "", 0};
    int their_requests = -1;
    int their_replies = -1;
    if (!SocketPair(browser.requests, their_requests) ||
        !SocketPair(browser.replies, their_replies)) {
        CloseDescriptors(browser);
        for (const int theirs : {their_requests, their_replies}) {
            if (theirs >= 0) {
                close(theirs);
            }
        }
        why = "cannot make the browser's pipes";
        return std::nullopt;
    }
    std::vector<std::string> argv{ChromiumPath()};
    argv.insert(argv.end(), kFlags.begin(), kFlags.end());
    argv.push_back("--user-data-dir=" + profile);
    // A factor of zero or less leaves the browser's own; 1.5 is passed as "1.500000".
    if (device_scale_factor > 0) {
        argv.push_back("--force-device-scale-factor=" + std::to_string(device_scale_factor));
    }
    if (geteuid() == 0) {
        argv.push_back("--no-sandbox");
    }
    // Gives the browser an empty page at once, which is the one FirstPage then finds.
    argv.push_back("about:blank");
    SpawnRequest request{argv,
                         EnvironmentWith({"DISPLAY", "WAYLAND_DISPLAY"}, {}),
                         "",
                         scratch + "/chromium.out",
                         browser.stderr_path,
                         their_requests};
    request.pass_fd_4 = their_replies;
    // Taken before Spawn, so the time needed to launch the process counts as part of the start.
    const StartDeadline deadline = StartDeadlineFromNow();
    const std::optional<pid_t> pid = Spawn(request);
    // The child has its own copies by now. If these stayed open, reading the replies would not
    // report the end when the browser dies, and each wait would run to its deadline.
    close(their_requests);
    close(their_replies);
    if (!pid) {
        CloseDescriptors(browser);
        why = "cannot start " + argv[0];
        return std::nullopt;
    }
    // Must be set before attaching, because StopBrowser waits for this process when attaching
    // fails.
    browser.pid = *pid;
    if (!AttachToPage(browser, deadline)) {
        why = argv[0] + " did not come up: " + browser.error + "; its standard error: " +
              StderrTail(browser);
        StopBrowser(browser);
        return std::nullopt;
    }
    return browser;
}

}  // namespace

void StopBrowser(Browser& browser) {
    if (browser.engine == Engine::kFirefox) {
        StopFirefox(browser);
        return;
    }
    if (browser.engine == Engine::kWebKit) {
        StopWebKit(browser);
        return;
    }
    if (browser.requests >= 0) {
        // The answer is ignored: whether or not the browser agrees to close, its descriptors are
        // closed next, and a process still running after kStopTimeout is killed and reaped.
        Send(browser, "", "Browser.close", json::object(), kClosingCallTimeout);
    }
    CloseDescriptors(browser);
    if (!WaitForEnd(browser.pid, kStopTimeout)) {
        KillAndReap(browser.pid);
    }
}

// For commands to the attached page, such as Page.navigate; they travel under the session that
// AttachToPage stored.
std::optional<json> Call(Browser& browser, const std::string& method, const json& params) {
    if (!IsChromium(browser, method)) {
        return std::nullopt;
    }
    return Send(browser, browser.session, method, params, kCallTimeout);
}

std::optional<json> CallBrowser(Browser& browser, const std::string& method, const json& params) {
    if (!IsChromium(browser, method)) {
        return std::nullopt;
    }
    // The empty session leaves sessionId out, so the browser answers rather than its page, as
    // commands like Browser.getVersion need.
    return Send(browser, "", method, params, kCallTimeout);
}

bool WaitUntil(Browser& browser, const std::function<bool(const Browser&)>& done,
               std::chrono::milliseconds timeout) {
    if (browser.engine == Engine::kFirefox) {
        return FirefoxWaitUntil(browser, done, timeout);
    }
    if (browser.engine == Engine::kWebKit) {
        return WebKitWaitUntil(browser, done, timeout);
    }
    const auto deadline = Clock::now() + timeout;
    // The condition is asked before anything is read, so one that earlier events have already met
    // returns at once. A late reply read here has no method, and Note passes over it.
    while (!done(browser)) {
        const std::optional<json> message = ReadMessage(browser, deadline);
        if (!message) {
            return false;
        }
        Note(browser, *message);
    }
    return true;
}

std::optional<json> Evaluate(Browser& browser, const std::string& expression) {
    if (browser.engine == Engine::kFirefox) {
        return FirefoxEvaluate(browser, expression);
    }
    if (browser.engine == Engine::kWebKit) {
        return WebKitEvaluate(browser, expression);
    }
    // returnByValue brings the result back as JSON instead of a handle to an object in the page,
    // and awaitPromise waits for a promise and gives what it resolves to.
    const std::optional<json> result =
        Call(browser, "Runtime.evaluate",
             {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    if (!result) {
        return std::nullopt;
    }
    if (const auto details = result->find("exceptionDetails"); details != result->end()) {
        browser.error = ExceptionText(*details);
        return std::nullopt;
    }
    const json value = result->value("result", json::object());
    // An expression that gives undefined has no value and becomes JSON null. That differs from
    // nullopt, which means that the call failed or the expression threw.
    return value.is_object() ? value.value("value", json()) : json();
}

bool AwaitTrue(Browser& browser, const std::string& expression, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const std::optional<json> value = Evaluate(browser, expression);
        // Only a JSON true ends the wait, not 1 or "true". An expression that throws, perhaps
        // because the page is not ready, is tried again like a false one.
        if (value && *value == true) {
            return true;
        }
        // Checked after the attempt, so the expression is evaluated at least once even with a
        // timeout of zero.
        if (Clock::now() >= deadline) {
            // The right side is built before the assignment, so it can still quote the error that
            // the last Evaluate left.
            browser.error = "never true: " + expression + (value ? "" : " (" + browser.error + ")");
            return false;
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

bool Navigate(Browser& browser, const std::string& url) {
    if (browser.engine == Engine::kFirefox) {
        return FirefoxNavigate(browser, url);
    }
    if (browser.engine == Engine::kWebKit) {
        return WebKitNavigate(browser, url);
    }
    // Read before the call, because the load event may be noted while Send is still waiting for
    // the reply; counting afterwards could miss it and wait for a second load.
    const int loads_before = browser.loads;
    const std::optional<json> result = Call(browser, "Page.navigate", {{"url", url}});
    if (!result) {
        return false;
    }
    // Chromium answers a navigation that failed, for instance on a refused connection, with an
    // ordinary result holding errorText, so a reply alone does not mean success.
    if (const std::string failure = StringAt(*result, "errorText"); !failure.empty()) {
        browser.error = "cannot load " + url + ": " + failure;
        return false;
    }
    // A move within the same document loads nothing.
    if (StringAt(*result, "loaderId").empty()) {
        return true;
    }
    if (!WaitUntil(
            browser, [loads_before](const Browser& seen) { return seen.loads > loads_before; },
            kLoadTimeout)) {
        browser.error = url + " did not finish loading: " + browser.error;
        return false;
    }
    return true;
}

bool Reload(Browser& browser) {
    if (browser.engine == Engine::kFirefox) {
        return FirefoxReload(browser);
    }
    if (browser.engine == Engine::kWebKit) {
        return WebKitReload(browser);
    }
    // Counted ahead of the call for the same reason as in Navigate.
    const int loads_before = browser.loads;
    if (!Call(browser, "Page.reload")) {
        return false;
    }
    if (!WaitUntil(
            browser, [loads_before](const Browser& seen) { return seen.loads > loads_before; },
            kLoadTimeout)) {
        browser.error = "the page did not load again: " + browser.error;
        return false;
    }
    return true;
}

bool SetViewport(Browser& browser, int css_width, int css_height, double device_pixel_ratio) {
    if (browser.engine == Engine::kFirefox) {
        return FirefoxSetViewport(browser, css_width, css_height, device_pixel_ratio);
    }
    if (browser.engine == Engine::kWebKit) {
        // A ratio of 0 stands for the browser's own, so it is accepted along with 1, the value
        // WebKit has anyway.
        if (device_pixel_ratio != 0 && device_pixel_ratio != 1) {
            browser.error = "WebKit's pixel ratio is its screen's, 1";
            return false;
        }
        return WebKitSetViewport(browser, css_width, css_height);
    }
    return Call(browser, "Emulation.setDeviceMetricsOverride",
                {{"width", css_width},
                 {"height", css_height},
                 {"deviceScaleFactor", device_pixel_ratio},
                 {"mobile", false}})
        .has_value();
}

bool SetMobileViewport(Browser& browser, int css_width, int css_height) {
    if (!IsChromium(browser, "a mobile viewport")) {
        return false;
    }
    // A square viewport counts as landscape. A size of 400 by 800 gives portraitPrimary at angle
    // 0, and 800 by 400 gives landscapePrimary at 90.
    const bool portrait = css_height > css_width;
    // A ratio of 0 keeps the browser's own; an angle of 0 is portrait's,
    // 90 landscape's as a phone turned to the left gives it.
    return Call(browser, "Emulation.setDeviceMetricsOverride",
                {{"width", css_width},
                 {"height", css_height},
                 {"deviceScaleFactor", 0},
                 {"mobile", true},
                 {"screenOrientation",
                  {{"type", portrait ? "portraitPrimary" : "landscapePrimary"},
                   {"angle", portrait ? 0 : 90}}}}) &&
           Call(browser, "Emulation.setTouchEmulationEnabled",
                {{"enabled", true}, {"maxTouchPoints", 5}});
}

// The setting outlasts the call, so a test that goes offline has to call this again with false to
// get the network back.
bool SetOffline(Browser& browser, bool offline) {
    if (!IsChromium(browser, "the network's emulation")) {
        return false;
    }
    // Throughputs of -1: no limit.
    return Call(browser, "Network.emulateNetworkConditions",
                {{"offline", offline},
                 {"latency", 0},
                 {"downloadThroughput", -1},
                 {"uploadThroughput", -1}})
        .has_value();
}

bool SetLanguages(Browser& browser, const std::string& languages) {
    if (browser.engine == Engine::kFirefox) {
        // A comma marks a list such as "de,en", which Chromium takes whole as its accepted
        // languages; for Firefox it is refused before anything is sent.
        if (languages.find(',') != std::string::npos) {
            browser.error = "WebDriver BiDi's locale override sets one language, not a list";
            return false;
        }
        return FirefoxSetLanguage(browser, languages);
    }
    if (!IsChromium(browser, "setting the browser's languages")) {
        return false;
    }
    // The override replaces the user agent too: it is given as it was.
    const std::optional<json> version = CallBrowser(browser, "Browser.getVersion");
    if (!version || !version->contains("userAgent")) {
        return false;
    }
    return Call(browser, "Emulation.setUserAgentOverride",
                {{"userAgent", (*version)["userAgent"]}, {"acceptLanguage", languages}})
        .has_value();
}

// The source runs in documents created after this call, ahead of their own scripts. The page
// already open is not touched, so a test has to navigate or reload afterwards.
bool AddStartScript(Browser& browser, const std::string& source) {
    if (browser.engine == Engine::kWebKit) {
        browser.error = "W3C WebDriver runs no script before the page's own";
        return false;
    }
    if (browser.engine == Engine::kFirefox) {
        return FirefoxAddStartScript(browser, source);
    }
    return Call(browser, "Page.addScriptToEvaluateOnNewDocument", {{"source", source}})
        .has_value();
}

// Takes WebDriver action sources, which Firefox and WebKit understand. For Chromium it always
// returns false with a reason, and input has to be sent through Call with Input commands.
bool PerformActions(Browser& browser, const json& actions) {
    if (browser.engine == Engine::kFirefox) {
        return FirefoxPerformActions(browser, actions);
    }
    if (browser.engine == Engine::kWebKit) {
        return WebKitPerformActions(browser, actions);
    }
    browser.error = "Chromium's input goes through its Input domain";
    return false;
}

std::optional<Picture> Screenshot(Browser& browser) {
    if (browser.engine == Engine::kFirefox) {
        return DecodePicture(browser, FirefoxScreenshotPng(browser));
    }
    if (browser.engine == Engine::kWebKit) {
        return DecodePicture(browser, WebKitScreenshotPng(browser));
    }
    const std::optional<json> result = Call(browser, "Page.captureScreenshot", {{"format", "png"}});
    if (!result) {
        return std::nullopt;
    }
    // Chromium puts the PNG into its JSON reply as base64, so it is decoded first; from there on
    // all three engines share DecodePicture.
    return DecodePicture(browser, DecodeBase64(StringAt(*result, "data")));
}

}  // namespace e2e
