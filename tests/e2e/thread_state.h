// What the kernel says about the game's main thread, read from /proc:
// how often it went to sleep, which signals it blocks and where it waits.
#ifndef ZORVIK_TESTS_E2E_THREAD_STATE_H
#define ZORVIK_TESTS_E2E_THREAD_STATE_H

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace e2e {

// The main thread's voluntary context switches so far: each is one time
// it went to sleep and was woken again. nullopt when pid is gone.
std::optional<long> VoluntarySwitches(pid_t pid);

// Whether the main thread blocks both SIGINT and SIGTERM.
bool BlocksQuitSignals(pid_t pid);

// Whether the main thread sits in the ppoll system call now, the game's
// sleep on its display connection.
bool SleepsInPpoll(pid_t pid);

// Follows the main thread's sleeps from one look to the next.
struct SleepWatch {
    std::optional<long> switches;  // voluntary switches at the current sleep's start
    std::chrono::steady_clock::time_point since;
};

// Looks at the main thread now: how long it has sat in its current sleep
// in ppoll (the same sleep as long as it has not woken since), or 0 while
// it is awake or gone. Looks must come often, well within any sleep that
// matters.
std::chrono::milliseconds CurrentSleep(pid_t pid, SleepWatch& watch);

// Waits up to timeout until SleepsInPpoll holds; false when it did not.
bool AwaitSleepInPpoll(pid_t pid, std::chrono::milliseconds timeout);

// Waits up to timeout until BlocksQuitSignals holds.
bool AwaitQuitSignalsBlocked(pid_t pid, std::chrono::milliseconds timeout);

}  // namespace e2e

#endif
