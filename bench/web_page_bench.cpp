// The web page measured in a browser of its own (the end-to-end tests'
// browser rig: Chromium, or the engine ZORVIK_BROWSER names), served
// from a folder on loopback:
//   web_page_bench SITE [RUNS]
// For each of RUNS loads of the page (default 7) it notes, from the
// navigation's start, when the canvas first shows the board (the first
// pass of the fade that shows anything: the page as it would be without
// the fade) and when it shows the board whole (the last pass); then how
// many animation frames pass from a key-down to the frame that shows the
// peg it places, over 20 keys; then, with the game asleep, what the page
// asks for in 10 idle seconds (timers, frames, idle callbacks and
// messages), and how long the renderer ran tasks and scripts meanwhile.
// In a browser of its own it then loads the floor (bench/web_floor/: a
// bare page that paints the same slot in its keydown listener) and counts its
// frames from key-down to paint the same way, over as many keys: what
// the engine and its driver take whatever a page does. Prints every run
// and the medians, the floor's beside the game's. Times are the page's own
// (performance.now()), so they include the browser's work, not this
// program's. The renderer's task and script times are Chromium's alone
// (-1 elsewhere). WebKit's WebDriver runs no script before the page's,
// so there the watch and the counter go in at the load event, before
// the game has started; and it sets a timer of its own in the page for
// each script it runs, which is taken off the idle count.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/board_layout.h"
#include "e2e/browser.h"
#include "e2e/colour.h"
#include "e2e/reference.h"
#include "e2e/web_input.h"
#include "e2e/web_page.h"
#include "e2e/web_server.h"

namespace {

using e2e::Browser;
using nlohmann::json;

constexpr auto kPageTimeout = std::chrono::milliseconds(20000);
constexpr auto kIdleTime = std::chrono::seconds(10);
constexpr int kKeyPresses = 20;
// The pixel the fade is watched on, and its colour once the board is
// whole, as the page's canvas gives it (red * 65536 + green * 256 + blue).
struct FadeWatch {
    e2e::Point pixel;
    long whole;
};

// The colour of the page's canvas at game pixel (x, y), as FadeWatch
// writes it.
constexpr const char* kPixelReader = R"js(
const look = new OffscreenCanvas(1, 1).getContext('2d', {willReadFrequently: true});
window.zorvikPixel = function (x, y) {
  look.drawImage(document.getElementById('canvas'), x, y, 1, 1, 0, 0, 1, 1);
  const d = look.getImageData(0, 0, 1, 1).data;
  return d[0] * 65536 + d[1] * 256 + d[2];
};
)js";

// From the page's start: the navigation-relative times of the first frame
// that shows the fade pixel lit and of the first that shows it as the
// board has it. Needs kPixelReader.
constexpr const char* kRecorder = R"js(
window.zorvikFade = {first: null, whole: null};
const frame = requestAnimationFrame;
(function watch() {
  if (document.body && document.body.dataset.state === 'playing') {
    const now = performance.now();
    const pixel = window.zorvikPixel(@X@, @Y@);
    if (pixel !== 0 && window.zorvikFade.first === null) window.zorvikFade.first = now;
    if (pixel === @WHOLE@) { window.zorvikFade.whole = now; return; }
  }
  frame(watch);
})();
)js";

// Counts the animation frames from now to the first that shows game
// pixel (x, y) other than it is now; resolves with that count.
constexpr const char* kFramesToChange = R"js(
window.zorvikKeyFrames = new Promise(resolve => {
  const before = window.zorvikPixel(@X@, @Y@);
  let frames = 0;
  (function count() {
    if (window.zorvikPixel(@X@, @Y@) !== before) { resolve(frames); return; }
    frames++;
    requestAnimationFrame(count);
  })();
}); true
)js";

std::string Filled(std::string text, const std::vector<std::pair<std::string, std::string>>& fill) {
    for (const auto& [name, value] : fill) {
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
            text.replace(at, name.size(), value);
        }
    }
    return text;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Run {
    double first_pass_ms;
    double whole_board_ms;
    std::vector<double> key_frames;
    std::vector<double> floor_key_frames;  // the bare page's
    int idle_requests;
    double idle_task_ms;
    double idle_script_ms;
};

int Fail(const std::string& what, const Browser& browser) {
    std::fprintf(stderr, "web_page_bench: %s: %s\n", what.c_str(), browser.error.c_str());
    return 1;
}

// Slot 1 of the first row, where every measured key puts its peg.
constexpr e2e::Area kMeasuredSlot = e2e::SlotArea(0, e2e::kRowCount);

// Places colour's key letter into slot 1 of the first row, and counts
// the frames until it shows.
std::optional<double> KeyFrames(Browser& browser, e2e::WebInput& input, const char* colour_key) {
    const e2e::Point slot = e2e::Centre(kMeasuredSlot);
    const std::string counter =
        Filled(kFramesToChange, {{"@X@", std::to_string(slot.x)}, {"@Y@", std::to_string(slot.y)}});
    if (!e2e::Evaluate(browser, counter) || !e2e::SendWebInput(input, {"keydown", colour_key}) ||
        !e2e::SendWebInput(input, {"keydown", "1"})) {
        return std::nullopt;
    }
    const std::optional<json> frames = e2e::Evaluate(browser, "window.zorvikKeyFrames");
    e2e::SendWebInput(input, {"keyup", "1", "keyup", colour_key});
    return frames && frames->is_number() ? std::optional<double>(frames->get<double>())
                                         : std::nullopt;
}

// The board's brightest pixel, which every pass of the fade changes most.
std::optional<FadeWatch> WatchOnBrightest(const std::string& data_directory) {
    e2e::Reference reference{};
    if (!e2e::LoadReference(data_directory, reference)) {
        return std::nullopt;
    }
    const e2e::Frame board = e2e::FrameOf(reference.board);
    e2e::FreeReference(reference);
    const e2e::Point pixel = e2e::BrightestPixel(board);
    const e2e::Colour colour = board.At(pixel.x, pixel.y);
    return FadeWatch{pixel, colour.red * 65536L + colour.green * 256L + colour.blue};
}

// The keys' frames, red then green: every press changes the slot.
int MeasureKeys(Browser& browser, std::vector<double>& key_frames) {
    e2e::WebInput input{&browser};
    const char* keys[] = {"s", "x"};
    for (int press = 0; press < kKeyPresses; ++press) {
        const std::optional<double> frames = KeyFrames(browser, input, keys[press % 2]);
        if (!frames) {
            return Fail("a key-down did not show", browser);
        }
        key_frames.push_back(*frames);
    }
    return 0;
}

// The floor's address under floor_url: its page, told where the slot is.
std::string FloorPage(const std::string& floor_url) {
    const e2e::Area& slot = kMeasuredSlot;
    return floor_url + "index.html?left=" + std::to_string(slot.left) +
           "&top=" + std::to_string(slot.top) +
           "&width=" + std::to_string(slot.right - slot.left) +
           "&height=" + std::to_string(slot.bottom - slot.top);
}

// The floor's keys, in a browser of its own. Its pixel reader goes in
// once the page has loaded, in every engine: the floor has no fade to
// watch from the start.
int MeasureFloor(Browser& browser, const std::string& floor_url, Run& run) {
    if (!e2e::Navigate(browser, FloorPage(floor_url)) ||
        !e2e::AwaitTrue(browser, "document.body.dataset.state === 'playing'", kPageTimeout) ||
        !e2e::Evaluate(browser, std::string(kPixelReader) + "; true")) {
        return Fail("the floor did not load", browser);
    }
    return MeasureKeys(browser, run.floor_key_frames);
}

int Measure(Browser& browser, const std::string& url, const std::string& start_scripts,
            Run& run) {
    const bool late_scripts = browser.engine == e2e::Engine::kWebKit;
    if (!e2e::Navigate(browser, url) ||
        (late_scripts && !e2e::Evaluate(browser, start_scripts)) ||
        !e2e::AwaitTrue(browser, "window.zorvikFade.whole !== null", kPageTimeout)) {
        return Fail("the board did not show whole", browser);
    }
    const json fade = *e2e::Evaluate(browser, "window.zorvikFade");
    run.first_pass_ms = fade["first"].get<double>();
    run.whole_board_ms = fade["whole"].get<double>();

    if (const int failed = MeasureKeys(browser, run.key_frames); failed != 0) {
        return failed;
    }

    if (!e2e::AwaitTrue(browser, "!!Module.waitingSince || Module.waitingSince === undefined",
                        kPageTimeout)) {
        return Fail("the game does not sleep", browser);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    e2e::Evaluate(browser, "window.zorvikRequests = 0");
    const std::optional<double> task_before = e2e::PageMetric(browser, "TaskDuration");
    const std::optional<double> script_before = e2e::PageMetric(browser, "ScriptDuration");
    std::this_thread::sleep_for(kIdleTime);
    const std::optional<double> task_after = e2e::PageMetric(browser, "TaskDuration");
    const std::optional<double> script_after = e2e::PageMetric(browser, "ScriptDuration");
    const std::optional<json> requests = e2e::Evaluate(browser, "window.zorvikRequests");
    if (!requests) {
        return Fail("the idle page could not be read", browser);
    }
    run.idle_requests = requests->get<int>() - (late_scripts ? 1 : 0);
    const bool timed = task_before && task_after && script_before && script_after;
    run.idle_task_ms = timed ? (*task_after - *task_before) * 1000 : -1;
    run.idle_script_ms = timed ? (*script_after - *script_before) * 1000 : -1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: web_page_bench SITE [RUNS]\n");
        return 2;
    }
    const std::string site = argv[1];
    const int runs = argc == 3 ? std::atoi(argv[2]) : 7;
    const std::optional<FadeWatch> watch = WatchOnBrightest(ZORVIK_DATA_DIR);
    if (!watch) {
        std::fprintf(stderr, "web_page_bench: cannot load the board in %s\n", ZORVIK_DATA_DIR);
        return 1;
    }
    char scratch_pattern[] = "/tmp/zorvik-web-bench-XXXXXX";
    const std::string scratch = mkdtemp(scratch_pattern);
    std::string why;
    const std::string floor_logs = scratch + "/floor";
    std::filesystem::create_directory(floor_logs);
    const std::optional<e2e::WebServer> server = e2e::StartWebServer(site, scratch, why);
    const std::optional<e2e::WebServer> floor_server =
        server ? e2e::StartWebServer(ZORVIK_WEB_FLOOR, floor_logs, why) : std::nullopt;
    if (!floor_server) {
        if (server) {
            e2e::StopWebServer(*server);
        }
        std::fprintf(stderr, "web_page_bench: %s\n", why.c_str());
        return 1;
    }
    const auto stop_servers = [&] {
        e2e::StopWebServer(*server);
        e2e::StopWebServer(*floor_server);
    };
    std::vector<Run> done;
    for (int index = 0; index < runs; ++index) {
        // A new browser for the game and one for the floor each run, each
        // with a profile of its own: nothing kept.
        const std::string run_scratch = scratch + "/run-" + std::to_string(index + 1);
        const std::string floor_scratch = run_scratch + "-floor";
        std::filesystem::create_directory(run_scratch);
        std::filesystem::create_directory(floor_scratch);
        std::optional<Browser> browser = e2e::StartBrowser(run_scratch, why);
        if (!browser) {
            stop_servers();
            std::fprintf(stderr, "web_page_bench: %s\n", why.c_str());
            return 1;
        }
        const std::string start_scripts =
            std::string(e2e::kRequestCounterScript) + ";\n" + kPixelReader + ";\n" +
            Filled(kRecorder, {{"@X@", std::to_string(watch->pixel.x)},
                               {"@Y@", std::to_string(watch->pixel.y)},
                               {"@WHOLE@", std::to_string(watch->whole)}});
        if (browser->engine == e2e::Engine::kChromium) {
            e2e::Call(*browser, "Performance.enable");
        }
        if (browser->engine != e2e::Engine::kWebKit) {
            e2e::AddStartScript(*browser, start_scripts);
        }
        Run run{};
        int failed = Measure(*browser, server->url, start_scripts, run);
        e2e::StopBrowser(*browser);
        if (failed == 0) {
            std::optional<Browser> floor_browser = e2e::StartBrowser(floor_scratch, why);
            failed = floor_browser ? MeasureFloor(*floor_browser, floor_server->url, run) : 1;
            if (floor_browser) {
                e2e::StopBrowser(*floor_browser);
            } else {
                std::fprintf(stderr, "web_page_bench: %s\n", why.c_str());
            }
        }
        if (failed != 0) {
            stop_servers();
            return failed;
        }
        std::printf(
            "run %d: first pass %.0f ms, whole board %.0f ms, key to paint %.0f frames "
            "(most %.0f), floor %.0f frames (most %.0f), idle: %d requests, tasks %.1f ms, "
            "scripts %.1f ms\n",
            index + 1, run.first_pass_ms, run.whole_board_ms, Median(run.key_frames),
            *std::max_element(run.key_frames.begin(), run.key_frames.end()),
            Median(run.floor_key_frames),
            *std::max_element(run.floor_key_frames.begin(), run.floor_key_frames.end()),
            run.idle_requests, run.idle_task_ms, run.idle_script_ms);
        done.push_back(run);
    }
    stop_servers();
    std::filesystem::remove_all(scratch);
    std::vector<double> first, whole, keys, floor_keys, requests, tasks, scripts;
    for (const Run& run : done) {
        first.push_back(run.first_pass_ms);
        whole.push_back(run.whole_board_ms);
        keys.insert(keys.end(), run.key_frames.begin(), run.key_frames.end());
        floor_keys.insert(floor_keys.end(), run.floor_key_frames.begin(),
                          run.floor_key_frames.end());
        requests.push_back(run.idle_requests);
        tasks.push_back(run.idle_task_ms);
        scripts.push_back(run.idle_script_ms);
    }
    std::printf(
        "medians of %d runs: first pass %.0f ms, whole board %.0f ms, key to paint %.0f "
        "frames (most %.0f of %zu keys), floor %.0f frames (most %.0f), in %lld idle seconds "
        "%.0f requests, tasks %.1f ms, scripts %.1f ms\n",
        runs, Median(first), Median(whole), Median(keys),
        *std::max_element(keys.begin(), keys.end()), keys.size(), Median(floor_keys),
        *std::max_element(floor_keys.begin(), floor_keys.end()),
        static_cast<long long>(kIdleTime.count()), Median(requests), Median(tasks),
        Median(scripts));
    return 0;
}
