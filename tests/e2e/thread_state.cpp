#include "thread_state.h"

#include <sys/syscall.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "process.h"

namespace e2e {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(2);

std::string MainThreadFile(pid_t pid, const char* name) {
    return "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/" + name;
}

// The text after "field:" in the main thread's status file, or empty.
std::string StatusField(pid_t pid, const std::string& field) {
    const std::string status = ReadFile(MainThreadFile(pid, "status"));
    const std::string label = "\n" + field + ":";
    const size_t at = status.find(label);
    if (at == std::string::npos) {
        return "";
    }
    const size_t start = at + label.size();
    return status.substr(start, status.find('\n', start) - start);
}

bool AwaitTrue(const std::function<bool()>& holds, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

}  // namespace

std::optional<long> VoluntarySwitches(pid_t pid) {
    const std::string value = StatusField(pid, "voluntary_ctxt_switches");
    if (value.empty()) {
        return std::nullopt;
    }
    return std::strtol(value.c_str(), nullptr, 10);
}

bool BlocksQuitSignals(pid_t pid) {
    const std::string value = StatusField(pid, "SigBlk");
    if (value.empty()) {
        return false;
    }
    // Bit n - 1 of the mask stands for signal n.
    const unsigned long long blocked = std::strtoull(value.c_str(), nullptr, 16);
    const unsigned long long wanted = (1ULL << (SIGINT - 1)) | (1ULL << (SIGTERM - 1));
    return (blocked & wanted) == wanted;
}

bool SleepsInPpoll(pid_t pid) {
    // The syscall file starts with the number of the call the thread is
    // blocked in ("running" while it runs).
    const std::string ppoll = std::to_string(SYS_ppoll) + " ";
    return ReadFile(MainThreadFile(pid, "syscall")).rfind(ppoll, 0) == 0;
}

std::chrono::milliseconds CurrentSleep(pid_t pid, SleepWatch& watch) {
    const auto now = std::chrono::steady_clock::now();
    const bool asleep = SleepsInPpoll(pid);
    const std::optional<long> switches = VoluntarySwitches(pid);
    // Awake, or asleep again since the last look: a new sleep starts.
    if (!asleep || !switches || switches != watch.switches) {
        watch = {asleep ? switches : std::nullopt, now};
        return std::chrono::milliseconds(0);
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - watch.since);
}

bool AwaitSleepInPpoll(pid_t pid, std::chrono::milliseconds timeout) {
    return AwaitTrue([pid] { return SleepsInPpoll(pid); }, timeout);
}

bool AwaitQuitSignalsBlocked(pid_t pid, std::chrono::milliseconds timeout) {
    return AwaitTrue([pid] { return BlocksQuitSignals(pid); }, timeout);
}

}  // namespace e2e
