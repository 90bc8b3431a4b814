/*
 * Starts a Python HTTP server as a child process on the loopback address and stops it again. Both
 * start functions only build a command line; the shared helper spawns it, polls its output file
 * for the port the system picked, and turns that into the page's base URL. On failure the caller
 * gets no server and a reason in `why`. A server that was returned runs until it is passed to the
 * stop function.
 */
#include "web_server.h"

#include <csignal>
#include <regex>
#include <thread>
#include <vector>

#include "process.h"
#include "waits.h"

namespace e2e {

namespace {

constexpr auto kStopTimeout = std::chrono::milliseconds(5000);
constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr const char* kLoopback = "127.0.0.1";
// Port 0: the system picks a free one, which the server's first line names.
constexpr const char* kAnyFreePort = "0";

// Runs the server's command and returns once it says where it listens.
std::optional<WebServer> Serve(const std::vector<std::string>& command, const std::string& scratch,
                               std::string& why) {
    // The names are fixed, so servers running at the same time need a scratch folder each.
    const std::string out_path = scratch + "/web_server.out";
    const std::string err_path = scratch + "/web_server.err";
    const std::optional<pid_t> pid =
        Spawn({command, EnvironmentWith({}, {}), "", out_path, err_path});
    if (!pid) {
        why = std::string("cannot start ") + ZORVIK_PYTHON3;
        return std::nullopt;
    }
    // "Serving HTTP on 127.0.0.1 port 40123 (http://127.0.0.1:40123/) ..."
    const std::regex serving(R"(Serving HTTP on \S+ port (\d+))");
    const auto deadline = std::chrono::steady_clock::now() + kStartRoom;
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch found;
        const std::string out = ReadFile(out_path);
        // The whole output is searched again on each poll: "port 40123" yields 40123, and no match
        // means another round.
        if (std::regex_search(out, found, serving)) {
            const int port = std::stoi(found[1]);
            return WebServer{*pid, port,
                             "http://" + std::string(kLoopback) + ":" + std::to_string(port) + "/"};
        }
        // A zero wait only asks whether the child has ended, so an early exit is reported without
        // sitting out the deadline.
        if (WaitForEnd(*pid, std::chrono::milliseconds(0))) {
            why = "the web server ended: " + ReadFile(err_path);
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPoll);
    }
    why = "the web server did not listen in time: " + ReadFile(err_path);
    // The child is still running here and the caller never learns its pid, so it must be ended
    // before returning.
    KillAndReap(*pid);
    return std::nullopt;
}

}  // namespace

std::optional<WebServer> StartWebServer(const std::string& folder, const std::string& scratch,
                                        std::string& why) {
    // -u: the line that names the port is written at once, not when a buffer fills.
    return Serve({ZORVIK_PYTHON3, "-u", "-m", "http.server", kAnyFreePort, "--bind", kLoopback,
                  "--directory", folder},
                 scratch, why);
}

std::optional<WebServer> StartWebServerWithALateFile(const std::string& folder,
                                                     const std::string& scratch,
                                                     const LateFile& late, std::string& why) {
    // Fractions survive the conversion: a delay of 1500 ms is passed as "1.500000".
    const double seconds = std::chrono::duration<double>(late.delay).count();
    return Serve({ZORVIK_PYTHON3, "-u", ZORVIK_SOURCE_DIR "/tests/e2e/late_web_server.py",
                  kLoopback, kAnyFreePort, folder, late.path, std::to_string(seconds)},
                 scratch, why);
}

// Asks politely first, and kills only if the server outlasts the five seconds of kStopTimeout.
void StopWebServer(const WebServer& server) {
    kill(server.pid, SIGTERM);
    if (!WaitForEnd(server.pid, kStopTimeout)) {
        KillAndReap(server.pid);
    }
}

}  // namespace e2e
