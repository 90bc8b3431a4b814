/*
 * Turns xdotool-style arguments into command lines and feeds them over a socket to a child process
 * that replays them on the compositor. The arguments are translated in full before the first byte
 * goes out, so a rejected list sends no input at all. Delivery is confirmed by another way back:
 * the child's answers collect in a file, and their number is compared with the syncs counted in
 * VirtualInput. StartVirtualInput comes first, and its result is passed to the other calls until
 * StopVirtualInput.
 */
#include "virtual_input.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "process.h"
#include "waits.h"
#include "xdotool_args.h"

namespace e2e {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(2);
constexpr int kLowestPipeDescriptor = 10;
// The line end is part of the match, so an answer counts once its whole line is in the file.
constexpr const char* kSynced = "synced\n";
// The output's size, the extent of absolute motions.
constexpr const char* kOutputWidth = "640";
constexpr const char* kOutputHeight = "560";

// Evdev codes (linux/input-event-codes.h) of the keys the tests press.
std::optional<int> KeyCode(const std::string& key) {
    static const std::map<std::string, int> kNamed{{"Escape", 1}, {"Return", 28}};
    if (const auto named = kNamed.find(key); named != kNamed.end()) {
        return named->second;
    }
    // Anything longer than one character that is not named above has no code; the rows below hold
    // lower-case letters and digits.
    if (key.size() != 1) {
        return std::nullopt;
    }
    // The rows of a pc105 keyboard from their first code.
    static const std::vector<std::pair<std::string, int>> kRows{
        {"1234567890", 2}, {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
    for (const auto& [row, first] : kRows) {
        if (const size_t at = row.find(key[0]); at != std::string::npos) {
            // "e" is at index 2 of the row that starts at 16, so its code is 18.
            return first + static_cast<int>(at);
        }
    }
    return std::nullopt;
}

std::optional<int> ButtonCode(const std::string& button) {
    // X numbers the middle button 2 and the right one 3, while evdev puts right (273) before
    // middle (274), so the codes do not rise with the numbers.
    static const std::map<std::string, int> kButtons{{"1", 272}, {"2", 274}, {"3", 273}};
    const auto found = kButtons.find(button);
    return found == kButtons.end() ? std::nullopt : std::optional<int>(found->second);
}

// A stream socket may take part of the text, so the loop goes on from what was sent. Empty text
// succeeds without a send.
bool Write(const VirtualInput& input, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // A lost input process fails the send instead of ending the test by SIGPIPE.
        const ssize_t count =
            send(input.commands, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (count <= 0) {
            return false;
        }
        done += count;
    }
    return true;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

bool Sync(VirtualInput& input) {
    if (!Write(input, "sync\n")) {
        return false;
    }
    // The count runs over the whole life of the input, as the replies file does: the third sync
    // waits for three answers, so older ones cannot satisfy it.
    ++input.syncs;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerRoom;
    while (Count(ReadFile(input.replies_path), kSynced) < static_cast<size_t>(input.syncs)) {
        // wayland_input exits on a line it cannot read, and checking for its end saves waiting out
        // the full deadline then.
        if (std::chrono::steady_clock::now() >= deadline ||
            WaitForEnd(input.pid, std::chrono::milliseconds(0))) {
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

// Turns xdotool's args into wayland_input's lines. A delay splits the
// lines into runs, each sent in turn that long after the one before.
struct Run {
    std::string lines;
    int delay_after_ms = 0;
};

std::optional<std::vector<Run>> Translate(const Compositor& compositor,
                                          const std::vector<std::string>& args) {
    std::vector<Run> runs(1);
    // Windows already looked up in this call, so that several moves in one window ask sway once.
    std::map<long, CompositorWindow> windows;
    size_t at = 0;
    auto next = [&args, &at]() -> std::optional<std::string> {
        return at < args.size() ? std::optional<std::string>(args[at++]) : std::nullopt;
    };
    while (at < args.size()) {
        const std::string command = args[at++];
        std::string window_id;
        std::string repeat = "1";
        std::string delay = "0";
        // The options stand between the command and its operands, in any order; the loop ends when
        // none of the three is next.
        while (ReadXdotoolOption(args, at, "--window", window_id) ||
               ReadXdotoolOption(args, at, "--repeat", repeat) ||
               ReadXdotoolOption(args, at, "--delay", delay)) {
        }
        if (command == "mousemove") {
            const std::optional<std::string> x = next();
            const std::optional<std::string> y = next();
            if (!x || !y) {
                return std::nullopt;
            }
            int left = 0;
            int top = 0;
            if (!window_id.empty()) {
                const long id = std::stol(window_id);
                if (!windows.contains(id)) {
                    const std::optional<CompositorWindow> window = WindowById(compositor, id);
                    if (!window) {
                        return std::nullopt;
                    }
                    windows[id] = *window;
                }
                left = windows[id].left;
                top = windows[id].top;
            }
            // X and Y count from the window's corner when one is given: 20 in a window whose left
            // is 100 becomes 120. Without a window they are output coordinates.
            runs.back().lines += "move " + std::to_string(left + std::stoi(*x)) + " " +
                                 std::to_string(top + std::stoi(*y)) + "\n";
        } else if (command == "click" || command == "keydown" || command == "keyup") {
            const std::optional<std::string> name = next();
            const std::optional<int> code = !name                ? std::nullopt
                                            : command == "click" ? ButtonCode(*name)
                                                                 : KeyCode(*name);
            // Catches both a missing operand and a name without a code.
            if (!code) {
                return std::nullopt;
            }
            const std::string prefix = command == "click" ? "button " : "key ";
            for (int time = 0; time < std::stoi(repeat); ++time) {
                const std::string code_text = std::to_string(*code);
                if (command != "keyup") {
                    runs.back().lines += prefix + code_text + " down\n";
                }
                if (command != "keydown") {
                    runs.back().lines += prefix + code_text + " up\n";
                }
                // The pause follows the last repeat too, so "click --repeat 2 --delay 50 1" gives
                // two runs of one click each and a third, empty one that later commands fill.
                if (std::stoi(delay) > 0) {
                    runs.back().delay_after_ms = std::stoi(delay);
                    runs.emplace_back();
                }
            }
        } else {
            return std::nullopt;
        }
    }
    return runs;
}

}  // namespace

std::optional<VirtualInput> StartVirtualInput(const Compositor& compositor) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
        return std::nullopt;
    }
    // Both ends move to 10 or above, clear of descriptor 3, where wayland_input looks for its
    // commands. Close-on-exec keeps the write end out of the child, which would otherwise hold its
    // own input open and never see it end.
    const int read_end = fcntl(ends[0], F_DUPFD_CLOEXEC, kLowestPipeDescriptor);
    const int write_end = fcntl(ends[1], F_DUPFD_CLOEXEC, kLowestPipeDescriptor);
    close(ends[0]);
    close(ends[1]);
    VirtualInput input{0, write_end, compositor.scratch + "/wayland_input.out", 0, &compositor};
    const std::optional<pid_t> pid =
        Spawn({AsCompositorUser(compositor, {CompositorUserProgram(ZORVIK_WAYLAND_INPUT),
                                             kOutputWidth, kOutputHeight}),
               CompositorEnvironment(compositor, {}), "", input.replies_path,
               compositor.scratch + "/wayland_input.err", read_end});
    // With our copy of the read end closed, a send fails once the child is gone instead of filling
    // a socket nobody reads.
    close(read_end);
    if (!pid) {
        close(write_end);
        return std::nullopt;
    }
    input.pid = *pid;
    // The child reads its first command after its keymap is uploaded and settled, so this answer
    // shows that it is ready for keys.
    if (!Sync(input)) {
        StopVirtualInput(input);
        return std::nullopt;
    }
    return input;
}

void StopVirtualInput(VirtualInput& input) {
    if (input.commands >= 0) {
        // Closing the socket ends the child's input, on which it exits by itself; the kill below
        // is for one that takes over five seconds.
        close(input.commands);
        input.commands = -1;
    }
    if (!WaitForEnd(input.pid, std::chrono::milliseconds(5000))) {
        KillAndReap(input.pid);
    }
}

bool SendXdotool(VirtualInput& input, const std::vector<std::string>& args) {
    const std::optional<std::vector<Run>> runs = Translate(*input.compositor, args);
    if (!runs) {
        return false;
    }
    for (const Run& run : *runs) {
        // The sync comes before the pause, so the delay counts from when the compositor has the
        // run's events.
        if (!Write(input, run.lines) || !Sync(input)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(run.delay_after_ms));
    }
    return true;
}

bool StartXdotool(VirtualInput& input, const std::vector<std::string>& args) {
    const std::optional<std::vector<Run>> runs = Translate(*input.compositor, args);
    if (!runs) {
        return false;
    }
    // The runs are joined and their delays dropped. No sync is asked for, but a later one covers
    // these lines too, since the child works through its input in order.
    std::string lines;
    for (const Run& run : *runs) {
        lines += run.lines;
    }
    return Write(input, lines);
}

}  // namespace e2e
