/*
 * Starts child processes, waits for them and collects their output. Spawn turns a request into
 * file actions and null-terminated pointer arrays for posix_spawn; the pid it returns then goes to
 * WaitForEnd or KillAndReap, and once one of them has reaped the child that pid must not be used
 * again. RunToEnd chains these steps, with the output passing through a file instead of a pipe, so
 * a child never blocks on a reader.
 */
#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

constexpr int kPassedDescriptor = 3;
constexpr int kSecondPassedDescriptor = 4;
constexpr auto kWaitPoll = std::chrono::milliseconds(5);
constexpr mode_t kOutputMode = 0644;

// The result borrows the strings' buffers, so it is valid only while strings lives unchanged. The
// closing null is the end mark that posix_spawn needs for both argv and the environment.
std::vector<char*> PointersTo(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& text : strings) {
        pointers.push_back(const_cast<char*>(text.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// "DISPLAY=:1" gives "DISPLAY"; without a '=', find returns npos and the whole entry is the name.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& candidate : names) {
        if (candidate == name) {
            return true;
        }
    }
    return false;
}

// Fills actions; false when one could not be added.
bool AddFileActions(const SpawnRequest& request, posix_spawn_file_actions_t& actions) {
    constexpr int kOutputFlags = O_WRONLY | O_CREAT | O_TRUNC;
    // These calls only record actions, which the child carries out in this order. An output file
    // that cannot be opened therefore shows up in posix_spawn's result, not here.
    bool ok =
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0;
    ok =
        ok && posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, request.stdout_path.c_str(),
                                               kOutputFlags, kOutputMode) == 0;
    ok =
        ok && posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, request.stderr_path.c_str(),
                                               kOutputFlags, kOutputMode) == 0;
    if (request.pass_fd != -1) {
        // dup2 leaves the copy without close-on-exec, so it survives into the program even if
        // pass_fd itself does not.
        ok = ok &&
             posix_spawn_file_actions_adddup2(&actions, request.pass_fd, kPassedDescriptor) == 0;
    }
    if (request.pass_fd_4 != -1) {
        ok = ok && posix_spawn_file_actions_adddup2(&actions, request.pass_fd_4,
                                                    kSecondPassedDescriptor) == 0;
    }
    // Comes last, so relative output paths are resolved against the test's own directory; a
    // relative argv[0] is resolved after the change.
    if (!request.working_directory.empty()) {
        ok = ok &&
             posix_spawn_file_actions_addchdir_np(&actions, request.working_directory.c_str()) == 0;
    }
    return ok;
}

}  // namespace

std::optional<pid_t> Spawn(const SpawnRequest& request) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::optional<pid_t> result;
    if (AddFileActions(request, actions)) {
        std::vector<char*> argv = PointersTo(request.argv);
        std::vector<char*> environment = PointersTo(request.environment);
        pid_t pid = 0;
        // Unlike posix_spawnp, this does not search PATH.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data()) == 0) {
            result = pid;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

std::optional<Ending> WaitForEnd(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the child runs. It is asked before the deadline is checked, so
        // even a zero timeout notices a child that has already ended.
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            if (WIFEXITED(status)) {
                return Ending{true, WEXITSTATUS(status)};
            }
            // Without WUNTRACED, waitpid does not report a stopped child, so what did not exit was
            // ended by a signal.
            return Ending{false, WTERMSIG(status)};
        }
        // -1 means there is nothing to wait for, such as a pid already reaped; that also gives
        // nullopt, without waiting out the timeout.
        if (ended == -1 || std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kWaitPoll);
    }
}

// pid must be a child not yet reaped: kill takes 0 and -1 to mean many processes.
void KillAndReap(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& removed,
                                         const std::vector<std::string>& added) {
    std::vector<std::string> removed_names = removed;
    for (const std::string& entry : added) {
        // An inherited entry that added sets again is dropped too, so the child does not see two
        // values for one name.
        removed_names.push_back(NameOf(entry));
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!Contains(removed_names, NameOf(*entry))) {
            environment.emplace_back(*entry);
        }
    }
    environment.insert(environment.end(), added.begin(), added.end());
    return environment;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    return static_cast<bool>(file);
}

std::optional<std::string> RunToEnd(const std::vector<std::string>& argv,
                                    const std::vector<std::string>& environment,
                                    const std::string& scratch_file,
                                    std::chrono::milliseconds timeout) {
    const std::optional<pid_t> pid =
        Spawn({argv, environment, "", scratch_file, scratch_file + ".err"});
    if (!pid) {
        return std::nullopt;
    }
    const std::optional<Ending> ending = WaitForEnd(*pid, timeout);
    if (!ending) {
        KillAndReap(*pid);
        return std::nullopt;
    }
    // exited is checked as well because code holds a signal number otherwise.
    if (!ending->exited || ending->code != 0) {
        return std::nullopt;
    }
    return ReadFile(scratch_file);
}

}  // namespace e2e
