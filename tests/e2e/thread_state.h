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

// Waits up to timeout until SleepsInPpoll holds; false when it did not.
bool AwaitSleepInPpoll(pid_t pid, std::chrono::milliseconds timeout);

// Waits up to timeout until BlocksQuitSignals holds.
bool AwaitQuitSignalsBlocked(pid_t pid, std::chrono::milliseconds timeout);

}  // namespace e2e

#endif
