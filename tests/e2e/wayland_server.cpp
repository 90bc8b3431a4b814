#include "wayland_server.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "process.h"
#include "waits.h"

namespace e2e {

namespace {

// SDL names the window's application after the program's file: by the
// time the caption is set, sway would have tiled the window already.
constexpr const char* kAppId = "zorvik";
constexpr auto kStopTimeout = std::chrono::milliseconds(5000);
constexpr auto kPoll = std::chrono::milliseconds(20);

// The output's size in logical pixels, the same as the X server's
// screen for a 480 by 480 window; virtual_input.cpp gives its pointer
// this extent.
constexpr int kOutputWidth = 640;
constexpr int kOutputHeight = 560;

// The output at output_scale; the game's window floats at its own size
// from the start (sway 1.7 would tile it over the whole output first,
// and the library would scale the screen into it for good), and the
// hidden pointer never shows in a picture.
std::string Configuration(int output_scale) {
    std::ostringstream text;
    text << "xwayland disable\n"
         << "output HEADLESS-1 resolution " << kOutputWidth * output_scale << "x"
         << kOutputHeight * output_scale << " position 0 0 scale " << output_scale << "\n"
         << "seat * hide_cursor 1\n"
         << "default_border none\n"
         << "default_floating_border none\n"
         << "focus_follows_mouse no\n"
         << "for_window [app_id=\"^" << kAppId << "$\"] floating enable\n";
    return text.str();
}

// The user the compositor runs as: none when the tests do not run as root.
std::optional<passwd> CompositorUser(std::string& why) {
    if (geteuid() != 0) {
        return std::nullopt;
    }
    const char* name = std::getenv("ZORVIK_WAYLAND_USER");
    passwd* user = name != nullptr ? getpwnam(name) : nullptr;
    if (user == nullptr || user->pw_uid == 0) {
        why = "sway does not run as root: set ZORVIK_WAYLAND_USER to an unprivileged user";
        return std::nullopt;
    }
    return *user;
}

// The first entry of folder whose name starts with prefix and does not
// end with suffix_not (when given); empty when none.
std::string EntryStartingWith(const std::string& folder, const std::string& prefix,
                              const std::string& suffix_not) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && (suffix_not.empty() || !name.ends_with(suffix_not))) {
            return name;
        }
    }
    return "";
}

bool Running(pid_t pid) { return !WaitForEnd(pid, std::chrono::milliseconds(0)); }

bool AwaitReady(Compositor& compositor) {
    const auto deadline = std::chrono::steady_clock::now() + kStartRoom;
    while (std::chrono::steady_clock::now() < deadline && Running(compositor.pid)) {
        const std::string socket = EntryStartingWith(compositor.runtime_dir, "wayland-", ".lock");
        const std::string ipc = EntryStartingWith(compositor.runtime_dir, "sway-ipc.", "");
        if (!socket.empty() && !ipc.empty()) {
            compositor.socket = socket;
            compositor.ipc_socket = compositor.runtime_dir + "/" + ipc;
            if (SwayMsg(compositor, {"-t", "get_version"})) {
                return true;
            }
        }
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

// The lines jq prints for each window titled as asked, or with the id
// asked: "id type left top width height shell title".
const char* const kWindowQuery = R"jq(
    [.. | objects | select(has("type") and (.type == "con" or .type == "floating_con"))
        | select(.name == $title or .id == ($id | tonumber))]
    | .[] | "\(.id) \(.type) \(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height) \(.shell) \(.name)"
)jq";

struct FoundWindow {
    CompositorWindow window;
    bool floating;
};

std::optional<FoundWindow> QueryWindow(const Compositor& compositor, const std::string& title,
                                       long id) {
    const std::optional<std::string> tree = SwayMsg(compositor, {"-t", "get_tree"});
    if (!tree) {
        return std::nullopt;
    }
    const std::string tree_file = compositor.scratch + "/tree.json";
    std::ofstream(tree_file) << *tree;
    const std::optional<std::string> lines =
        RunToEnd({ZORVIK_JQ, "-r", "--arg", "title", title, "--arg", "id", std::to_string(id),
                  kWindowQuery, tree_file},
                 EnvironmentWith({}, {}), compositor.scratch + "/jq.out", kAnswerRoom);
    if (!lines || lines->empty()) {
        return std::nullopt;
    }
    std::istringstream line(*lines);
    FoundWindow found{};
    std::string type;
    line >> found.window.id >> type >> found.window.left >> found.window.top >>
        found.window.width >> found.window.height >> found.window.shell;
    std::getline(line >> std::ws, found.window.title);
    found.floating = type == "floating_con";
    return line ? std::optional<FoundWindow>(found) : std::nullopt;
}

}  // namespace

bool UsesWayland() {
    const char* server = std::getenv("ZORVIK_E2E_SERVER");
    return server != nullptr && std::string(server) == "wayland";
}

std::optional<Compositor> StartCompositor(const std::string& scratch, int output_scale,
                                          std::string& why) {
    const std::optional<passwd> user = CompositorUser(why);
    if (!why.empty()) {
        return std::nullopt;
    }
    Compositor compositor{0, scratch + "/runtime", "", "", scratch, std::nullopt};
    // The game, running as the compositor's user, reads its pictures here.
    chmod(scratch.c_str(), 0755);
    mkdir(compositor.runtime_dir.c_str(), 0700);
    if (user) {
        compositor.user = user->pw_name;
        if (chown(compositor.runtime_dir.c_str(), user->pw_uid, user->pw_gid) != 0) {
            why = "cannot give the runtime folder to " + *compositor.user;
            return std::nullopt;
        }
    }
    const std::string configuration = scratch + "/sway.config";
    std::ofstream(configuration) << Configuration(output_scale);
    chmod(configuration.c_str(), 0644);
    const std::optional<pid_t> pid = Spawn(
        {AsCompositorUser(compositor, {ZORVIK_SWAY, "-c", configuration}),
         EnvironmentWith({"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK"},
                         {"XDG_RUNTIME_DIR=" + compositor.runtime_dir, "WLR_BACKENDS=headless",
                          "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"}),
         "", "/dev/null", scratch + "/sway.log"});
    if (!pid) {
        why = std::string("cannot start ") + ZORVIK_SWAY;
        return std::nullopt;
    }
    compositor.pid = *pid;
    if (!AwaitReady(compositor)) {
        StopCompositor(compositor);
        why = "sway did not answer on " + compositor.runtime_dir + ": " +
              ReadFile(scratch + "/swaymsg.out.err") +
              "; its log: " + ReadFile(scratch + "/sway.log");
        return std::nullopt;
    }
    return compositor;
}

void StopCompositor(const Compositor& compositor) {
    kill(compositor.pid, SIGTERM);
    if (!WaitForEnd(compositor.pid, kStopTimeout)) {
        KillAndReap(compositor.pid);
    }
}

std::vector<std::string> AsCompositorUser(const Compositor& compositor,
                                          const std::vector<std::string>& argv) {
    if (!compositor.user) {
        return argv;
    }
    const passwd* user = getpwnam(compositor.user->c_str());
    std::vector<std::string> wrapped{ZORVIK_SETPRIV, "--reuid=" + std::to_string(user->pw_uid),
                                     "--regid=" + std::to_string(user->pw_gid), "--init-groups",
                                     "--"};
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    return wrapped;
}

std::string CompositorUserProgram(const std::string& built) {
    const char* folder = std::getenv("ZORVIK_WAYLAND_PROGRAMS");
    if (folder == nullptr || *folder == '\0') {
        return built;
    }
    return (std::filesystem::path(folder) / std::filesystem::path(built).filename()).string();
}

std::vector<std::string> CompositorEnvironment(const Compositor& compositor,
                                               const std::vector<std::string>& added) {
    std::vector<std::string> entries{"XDG_RUNTIME_DIR=" + compositor.runtime_dir,
                                     "WAYLAND_DISPLAY=" + compositor.socket,
                                     "SWAYSOCK=" + compositor.ipc_socket};
    // setpriv keeps root's HOME, where the user may not write: Mesa would
    // then say on standard error that it cannot make its shader cache.
    if (compositor.user) {
        if (const passwd* user = getpwnam(compositor.user->c_str()); user != nullptr) {
            entries.push_back(std::string("HOME=") + user->pw_dir);
        }
    }
    entries.insert(entries.end(), added.begin(), added.end());
    return EnvironmentWith({"DISPLAY"}, entries);
}

std::optional<std::string> SwayMsg(const Compositor& compositor,
                                   const std::vector<std::string>& args) {
    std::vector<std::string> argv{ZORVIK_SWAYMSG};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunToEnd(AsCompositorUser(compositor, argv), CompositorEnvironment(compositor, {}),
                    compositor.scratch + "/swaymsg.out", kAnswerRoom);
}

std::optional<CompositorWindow> AwaitFloatingWindow(const Compositor& compositor,
                                                    const std::string& title,
                                                    std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::optional<FoundWindow> found = QueryWindow(compositor, title, -1);
        if (found && found->floating && found->window.width > 0) {
            return found->window;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return std::nullopt;
}

std::optional<CompositorWindow> WindowById(const Compositor& compositor, long id) {
    const std::optional<FoundWindow> found = QueryWindow(compositor, "", id);
    if (!found) {
        return std::nullopt;
    }
    return found->window;
}

}  // namespace e2e
