// process_probe <update probe .so> <idle seconds> <program> [key presses [argument...]]
//
// Starts program (with the arguments that follow the key presses, none
// by default, in the working directory, standard output discarded) with
// the update probe preloaded, and measures one run:
//   startup_ms   from just before the fork to the return of the program's
//                18th whole-screen update (the last pass of the fade);
//   startup_cpu_ms CPU time of all its threads, user and system, up to
//                then (scheduler nanoseconds from /proc/PID/task/*/schedstat):
//                its own share of the start-up, which other processes on
//                the machine do not stretch;
//   idle_cpu_ms  CPU time of all its threads over the idle seconds that
//                follow half a second after the fade (none for 0 seconds);
//   idle_ticks   the same window in clock ticks of utime + stime from
//                /proc/PID/stat (coarse: 10 ms each);
//   idle_wakeups times its threads went to sleep in that window (their
//                voluntary context switches): how often it wakes to poll;
//   idle_wakeups_per_s the same per second;
//   peak_rss_kib VmHWM from /proc/PID/status at the end of the window;
//   with key presses, after the window: latency_median_ms and
//   latency_p99_ms, from an X key press sent through XTEST (pointer on
//   the window, the key b, or in turn the keys ZORVIK_PROBE_KEYS names,
//   X key names one space apart, such as "a z") to the return of the whole-screen update that
//   shows it, over that many presses, 30 to 40 ms apart (spread so that
//   a program polling every 10 ms meets them at every point of its
//   cycle, not always at the same one), and latency_missed,
//   the presses not shown within 2 seconds (left out of the figures);
//   term_answer_ms from the SIGTERM that ends the run to the program's
//   end, sent at least 150 ms after the fade, when it sleeps again.
// Ends the program with SIGTERM (SIGKILL after 2 seconds), waits for it
// and prints the figures on one line. Exit status 1 with a message on
// standard error when the program cannot be started or does not finish
// its fade within 30 seconds.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFadeUpdates = 18;
constexpr int kFadeTimeoutMs = 30000;
constexpr useconds_t kSettleMicroseconds = 500000;
constexpr int kTermGraceMs = 2000;
constexpr int kAnswerTimeoutMs = 2000;
constexpr useconds_t kPressGapMicroseconds = 30000;
constexpr unsigned kPressSpreadMicroseconds = 10000;
constexpr useconds_t kBeforeTermMicroseconds = 150000;
constexpr useconds_t kReapPollMicroseconds = 100;

std::int64_t NowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Reads the update times the probe sends until the 18th arrives; its time,
// or -1 when the pipe closes or the time runs out first.
std::int64_t LastFadeUpdate(int descriptor) {
    int received = 0;
    std::int64_t time = -1;
    const std::int64_t deadline = NowNanoseconds() + std::int64_t{kFadeTimeoutMs} * 1000000;
    while (received < kFadeUpdates) {
        pollfd readable{descriptor, POLLIN, 0};
        const int left_ms = static_cast<int>((deadline - NowNanoseconds()) / 1000000);
        if (left_ms <= 0 || poll(&readable, 1, left_ms) <= 0) {
            return -1;
        }
        if (read(descriptor, &time, sizeof time) != sizeof time) {
            return -1;
        }
        ++received;
    }
    return time;
}

std::string ReadFile(const std::string& path) {
    std::string contents;
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return contents;
    }
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        contents.append(buffer, count);
    }
    std::fclose(file);
    return contents;
}

// Nanoseconds all threads of pid have run, from their schedstat files.
std::int64_t RunNanoseconds(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (directory == nullptr) {
        return -1;
    }
    std::int64_t total = 0;
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        total += std::atoll(ReadFile(tasks + "/" + entry->d_name + "/schedstat").c_str());
    }
    closedir(directory);
    return total;
}

// utime + stime of pid in clock ticks: fields 14 and 15 of /proc/PID/stat,
// counted after the parenthesised command name.
long CpuTicks(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) {
        return -1;
    }
    long utime = 0;
    long stime = 0;
    // After ") ": state(3) ppid pgrp session tty_nr tpgid flags minflt
    // cminflt majflt cmajflt utime(14) stime(15).
    if (std::sscanf(stat.c_str() + name_end + 1,
                    " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) != 2) {
        return -1;
    }
    return utime + stime;
}

// Voluntary context switches of all threads of pid, from their status files.
long Sleeps(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (directory == nullptr) {
        return -1;
    }
    constexpr const char* kField = "\nvoluntary_ctxt_switches:";
    long total = 0;
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const std::string status = ReadFile(tasks + "/" + entry->d_name + "/status");
        const size_t field = status.find(kField);
        if (field != std::string::npos) {
            total += std::atol(status.c_str() + field + std::strlen(kField));
        }
    }
    closedir(directory);
    return total;
}

long PeakResidentKib(pid_t pid) {
    const std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
    const size_t field = status.find("VmHWM:");
    return field == std::string::npos ? -1 : std::atol(status.c_str() + field + 6);
}

// The next update time from the probe within timeout_ms, or -1.
std::int64_t NextUpdate(int descriptor, int timeout_ms) {
    pollfd readable{descriptor, POLLIN, 0};
    std::int64_t time = -1;
    if (poll(&readable, 1, timeout_ms) <= 0 ||
        read(descriptor, &time, sizeof time) != sizeof time) {
        return -1;
    }
    return time;
}

// Throws away update times already sent.
void DrainUpdates(int descriptor) {
    while (NextUpdate(descriptor, 0) >= 0) {
    }
}

struct Latency {
    double median_ms;
    double p99_ms;
    int missed;
};

// The keys to press in turn: those ZORVIK_PROBE_KEYS names, else b.
std::vector<KeyCode> KeysToPress(Display* display) {
    const char* named = std::getenv("ZORVIK_PROBE_KEYS");
    std::istringstream names(named != nullptr ? named : "b");
    std::vector<KeyCode> keys;
    std::string name;
    while (names >> name) {
        keys.push_back(XKeysymToKeycode(display, XStringToKeysym(name.c_str())));
    }
    if (keys.empty()) {
        keys.push_back(XKeysymToKeycode(display, XStringToKeysym("b")));
    }
    return keys;
}

// Presses and releases the keys in turn presses times over the window at
// the root window's top left, timing each press to the update that
// follows it. Negative figures when the display or an update is missing.
Latency MeasureKeyLatency(int descriptor, int presses) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return {-1, -1, presses};
    }
    const std::vector<KeyCode> keys = KeysToPress(display);
    XTestFakeMotionEvent(display, -1, 240, 15, CurrentTime);
    XSync(display, False);
    usleep(kSettleMicroseconds);
    DrainUpdates(descriptor);
    std::vector<double> latencies;
    int missed = 0;
    std::minstd_rand spread(presses);
    for (int press = 0; press < presses; ++press) {
        const KeyCode key = keys[press % keys.size()];
        const std::int64_t sent = NowNanoseconds();
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XFlush(display);
        const std::int64_t shown = NextUpdate(descriptor, kAnswerTimeoutMs);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XFlush(display);
        if (shown < 0) {
            ++missed;
        } else {
            latencies.push_back(static_cast<double>(shown - sent) / 1e6);
        }
        usleep(kPressGapMicroseconds + spread() % kPressSpreadMicroseconds);
        DrainUpdates(descriptor);
    }
    XCloseDisplay(display);
    if (latencies.empty()) {
        return {-1, -1, missed};
    }
    std::sort(latencies.begin(), latencies.end());
    const size_t p99 = std::min(latencies.size() - 1, latencies.size() * 99 / 100);
    return {latencies[latencies.size() / 2], latencies[p99], missed};
}

// Ends pid with SIGTERM, or SIGKILL after the grace time, and reaps it;
// the milliseconds from SIGTERM to its end, or -1 when it had to be killed.
double EndChild(pid_t pid) {
    const std::int64_t sent = NowNanoseconds();
    kill(pid, SIGTERM);
    const std::int64_t deadline = sent + std::int64_t{kTermGraceMs} * 1000000;
    while (NowNanoseconds() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return static_cast<double>(NowNanoseconds() - sent) / 1e6;
        }
        usleep(kReapPollMicroseconds);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// The program's path, the arguments past the key presses and the null
// pointer that ends them, for execv.
std::vector<char*> ProgramArgv(int argc, char** argv) {
    std::vector<char*> program_argv{argv[3]};
    for (int index = 5; index < argc; ++index) {
        program_argv.push_back(argv[index]);
    }
    program_argv.push_back(nullptr);
    return program_argv;
}

// program_argv: as ProgramArgv gives it.
[[noreturn]] void RunChild(const char* probe_library, char* const* program_argv, int descriptor) {
    const int null_output = open("/dev/null", O_WRONLY);
    dup2(null_output, STDOUT_FILENO);
    setenv("LD_PRELOAD", probe_library, 1);
    setenv("ZORVIK_PROBE_FD", std::to_string(descriptor).c_str(), 1);
    execv(program_argv[0], program_argv);
    std::fprintf(stderr, "cannot start %s: %s\n", program_argv[0], std::strerror(errno));
    _exit(127);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s <update probe .so> <idle seconds> <program> "
                     "[key presses [argument...]]\n",
                     argv[0]);
        return 1;
    }
    const unsigned idle_seconds = static_cast<unsigned>(std::atoi(argv[2]));
    int updates[2];
    if (pipe(updates) != 0) {
        std::perror("pipe");
        return 1;
    }
    const std::vector<char*> program_argv = ProgramArgv(argc, argv);
    const std::int64_t started = NowNanoseconds();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return 1;
    }
    if (pid == 0) {
        close(updates[0]);
        RunChild(argv[1], program_argv.data(), updates[1]);
    }
    close(updates[1]);
    const std::int64_t shown = LastFadeUpdate(updates[0]);
    if (shown < 0) {
        std::fprintf(stderr, "%s did not finish its fade\n", argv[3]);
        EndChild(pid);
        return 1;
    }
    const std::int64_t run_at_shown = RunNanoseconds(pid);
    if (idle_seconds > 0) {
        usleep(kSettleMicroseconds);
    }
    const std::int64_t run_before = RunNanoseconds(pid);
    const long ticks_before = CpuTicks(pid);
    const long sleeps_before = Sleeps(pid);
    sleep(idle_seconds);
    const std::int64_t run_after = RunNanoseconds(pid);
    const long ticks_after = CpuTicks(pid);
    const long sleeps_after = Sleeps(pid);
    const long peak = PeakResidentKib(pid);
    const int presses = argc >= 5 ? std::atoi(argv[4]) : 0;
    const Latency latency = presses > 0 ? MeasureKeyLatency(updates[0], presses) : Latency{0, 0, 0};
    if (idle_seconds == 0) {
        usleep(kBeforeTermMicroseconds);
    }
    const double term_answer_ms = EndChild(pid);
    close(updates[0]);
    std::printf(
        "startup_ms=%.2f startup_cpu_ms=%.2f idle_cpu_ms=%.2f idle_ticks=%ld idle_wakeups=%ld "
        "idle_wakeups_per_s=%.2f peak_rss_kib=%ld latency_median_ms=%.3f latency_p99_ms=%.3f "
        "latency_missed=%d term_answer_ms=%.3f\n",
        static_cast<double>(shown - started) / 1e6, static_cast<double>(run_at_shown) / 1e6,
        static_cast<double>(run_after - run_before) / 1e6, ticks_after - ticks_before,
        sleeps_after - sleeps_before,
        idle_seconds > 0 ? static_cast<double>(sleeps_after - sleeps_before) / idle_seconds : 0.0,
        peak, latency.median_ms, latency.p99_ms, latency.missed, term_answer_ms);
    return 0;
}
