/*
 * Runs Python's http.server as a child process and learns its port by polling the file that its
 * standard output goes to. StartWebServer spawns the child, then rereads that file until the line
 * naming the port appears, the child ends or the deadline passes. StopWebServer needs the pid from
 * the WebServer it returned, so the caller must keep that value.
 */
#include "web_server.h"

#include <csignal>
#include <regex>
#include <thread>

#include "process.h"
#include "waits.h"

namespace e2e {

namespace {

constexpr auto kStopTimeout = std::chrono::milliseconds(5000);
constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr const char* kLoopback = "127.0.0.1";
// Port 0: the system picks a free one, which the server's first line names.
constexpr const char* kAnyFreePort = "0";

}  // namespace

std::optional<WebServer> StartWebServer(const std::string& folder, const std::string& scratch,
                                        std::string& why) {
    const std::string out_path = scratch + "/web_server.out";
    const std::string err_path = scratch + "/web_server.err";
    // -u: the line that names the port is written at once, not when a buffer fills.
    const std::optional<pid_t> pid =
        Spawn({{ZORVIK_PYTHON3, "-u", "-m", "http.server", kAnyFreePort, "--bind", kLoopback,
                "--directory", folder},
               EnvironmentWith({}, {}),
               "",
               out_path,
               err_path});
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
        if (std::regex_search(out, found, serving)) {
            // From "port 40123" the first group takes 40123, which goes into both the port field
            // and the URL.
            const int port = std::stoi(found[1]);
            return WebServer{*pid, port,
                             "http://" + std::string(kLoopback) + ":" + std::to_string(port) + "/"};
        }
        if (WaitForEnd(*pid, std::chrono::milliseconds(0))) {
            why = "the web server ended: " + ReadFile(err_path);
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPoll);
    }
    why = "the web server did not listen within 10 s: " + ReadFile(err_path);
    // The child is still running here and its pid is about to be lost, so nobody could end it
    // later.
    KillAndReap(*pid);
    return std::nullopt;
}

// SIGTERM leaves the server up to 5 s to end by itself, and it is killed only after that.
void StopWebServer(const WebServer& server) {
    kill(server.pid, SIGTERM);
    if (!WaitForEnd(server.pid, kStopTimeout)) {
        KillAndReap(server.pid);
    }
}

}  // namespace e2e
