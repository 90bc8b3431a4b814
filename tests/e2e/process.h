// Child processes of the end-to-end tests (the X server, the game,
// xdotool), started with posix_spawn. Only processes started here are
// ever signalled, always by their own id.
#ifndef ZORVIK_TESTS_E2E_PROCESS_H
#define ZORVIK_TESTS_E2E_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct SpawnRequest {
    std::vector<std::string> argv;         // argv[0]: the program's path
    std::vector<std::string> environment;  // the child's whole environment, NAME=value
    std::string working_directory;         // empty: the test's own
    std::string stdout_path;               // file (created or truncated) for standard output
    std::string stderr_path;               // file (created or truncated) for standard error
    int pass_fd = -1;    // when not -1, this descriptor becomes the child's descriptor 3
    int pass_fd_4 = -1;  // when not -1, this descriptor becomes the child's descriptor 4
    // (Both passed descriptors lie above 4, so that neither copy undoes the other.)
};

// Starts the program; standard input is /dev/null. Returns its process
// id, or nullopt when it could not be started.
std::optional<pid_t> Spawn(const SpawnRequest& request);

// The way a child ended.
struct Ending {
    bool exited;  // true: ended by exit or return from main; false: by a signal
    int code;     // the exit status (0 to 255), or the signal number
};

// Waits up to timeout for pid to end and reaps it. nullopt: still
// running after timeout (it is left running).
std::optional<Ending> WaitForEnd(pid_t pid, std::chrono::milliseconds timeout);

// Ends pid with SIGKILL and reaps it. For clean-up only.
void KillAndReap(pid_t pid);

// This process's environment without the entries named in removed, and
// with the NAME=value entries of added put in.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& removed,
                                         const std::vector<std::string>& added);

// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Writes text as the whole content of the file at path; false when it
// could not be written.
bool WriteFile(const std::string& path, const std::string& text);

// Runs a program to its end within timeout and returns its standard
// output, or nullopt when it could not run, timed out (it is then killed)
// or did not exit with status 0. Its output goes through scratch_file.
std::optional<std::string> RunToEnd(const std::vector<std::string>& argv,
                                    const std::vector<std::string>& environment,
                                    const std::string& scratch_file,
                                    std::chrono::milliseconds timeout);

}  // namespace e2e

#endif
