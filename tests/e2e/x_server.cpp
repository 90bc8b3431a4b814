#include "x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>

#include "process.h"
#include "waits.h"

namespace e2e {

namespace {

constexpr int kFirstDisplay = 90;
constexpr int kDisplaysToTry = 100;
constexpr int kColourDepth = 24;  // bits a pixel
constexpr auto kStopTimeout = std::chrono::milliseconds(5000);
// Keeps the pipe's descriptors clear of the one the child gets.
constexpr int kLowestPipeDescriptor = 10;

struct Pipe {
    int read_end;
    int write_end;
};

std::optional<Pipe> OpenPipe() {
    int ends[2];
    if (pipe(ends) != 0) {
        return std::nullopt;
    }
    const Pipe moved{fcntl(ends[0], F_DUPFD_CLOEXEC, kLowestPipeDescriptor),
                     fcntl(ends[1], F_DUPFD_CLOEXEC, kLowestPipeDescriptor)};
    close(ends[0]);
    close(ends[1]);
    return moved;
}

// What Xvfb writes on its display descriptor once it is ready: the
// display number and a line end. Empty when it ended first (its display
// was taken) or took too long.
std::string ReadReadiness(int read_end) {
    std::string text;
    for (;;) {
        pollfd ready{read_end, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(kStartRoom.count())) != 1) {
            return "";
        }
        char buffer[32];
        const ssize_t count = read(read_end, buffer, sizeof buffer);
        if (count <= 0) {
            return "";
        }
        text.append(buffer, count);
        if (text.find('\n') != std::string::npos) {
            return text;
        }
    }
}

// screen: Xvfb's WIDTHxHEIGHTxDEPTH of its one screen.
std::optional<XServer> TryDisplay(int number, const std::string& log_path,
                                  const std::string& screen) {
    const std::optional<Pipe> pipe = OpenPipe();
    if (!pipe) {
        return std::nullopt;
    }
    const std::string display = ":" + std::to_string(number);
    // -noreset: by default the server starts afresh, pointer centred,
    // each time its last client leaves, as xdotool does after each call.
    const std::optional<pid_t> pid = Spawn({{ZORVIK_XVFB, display, "-screen", "0", screen,
                                             "-nolisten", "tcp", "-noreset", "-displayfd", "3"},
                                            EnvironmentWith({}, {}),
                                            "",
                                            "/dev/null",
                                            log_path,
                                            pipe->write_end});
    close(pipe->write_end);
    const std::string readiness = pid ? ReadReadiness(pipe->read_end) : "";
    close(pipe->read_end);
    if (!pid) {
        return std::nullopt;
    }
    if (readiness.empty() || std::atoi(readiness.c_str()) != number) {
        KillAndReap(*pid);
        return std::nullopt;
    }
    return XServer{*pid, display};
}

}  // namespace

std::optional<XServer> StartXServer(const std::string& log_path, int width, int height) {
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(kColourDepth);
    for (int number = kFirstDisplay; number < kFirstDisplay + kDisplaysToTry; ++number) {
        if (std::optional<XServer> server = TryDisplay(number, log_path, screen)) {
            return server;
        }
    }
    return std::nullopt;
}

bool MergeResources(const XServer& server, const std::string& resources,
                    const std::string& scratch_file) {
    const std::string input = scratch_file + ".in";
    std::ofstream(input) << resources << '\n';
    return RunToEnd({ZORVIK_XRDB, "-display", server.display, "-nocpp", "-merge", input},
                    EnvironmentWith({}, {}), scratch_file, kAnswerRoom)
        .has_value();
}

void StopXServer(const XServer& server) {
    kill(server.pid, SIGTERM);
    if (!WaitForEnd(server.pid, kStopTimeout)) {
        KillAndReap(server.pid);
    }
}

}  // namespace e2e
