#include "screen_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include "process.h"

namespace e2e {
namespace {

// Orca's start on a loaded machine: it loads its Python modules and
// settings, and reaches the accessibility bus and the speech service.
constexpr std::chrono::milliseconds kStartTimeout{120000};
constexpr std::chrono::milliseconds kPollPeriod{100};
// What Orca says once it runs.
constexpr const char* kOrcaOn = "Screen reader on.";
// How the service's log names a queued message, at log level 5.
const std::regex kQueued(R"(Queueing message \|(.*)\| with priority )");
const std::regex kMark(R"(<[^>]*>)");
constexpr const char* kNoBreakSpace = "\u00a0";

// Orca's settings: speech through speech-dispatcher, no tutorial
// messages; the file's presence skips its first-run questions.
constexpr const char* kOrcaSettings = R"({
 "general": {"speechServerFactory": "orca.speechdispatcherfactory", "enableSpeech": true,
             "enableTutorialMessages": false},
 "profiles": {"default": {"profile": ["Default", "default"]}},
 "keybindings": {}, "pronunciations": {}
})";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A text as heard: SSML's marks out, its entities read, its ends without
// spaces or no-break spaces (which the page adds to tell equal sentences
// apart, and which are heard as nothing).
std::string Heard(const std::string& ssml) {
    std::string text = std::regex_replace(ssml, kMark, "");
    for (const auto& [entity, character] :
         {std::pair{"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        text = Replaced(text, entity, character);
    }
    const std::string space = kNoBreakSpace;
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
            trimmed = true;
        }
        if (text.size() >= space.size() &&
            text.compare(text.size() - space.size(), space.size(), space) == 0) {
            text.resize(text.size() - space.size());
            trimmed = true;
        }
    }
    return text;
}

std::string OrcaLogPath(const std::string& folder) { return folder + "/orca-debug.log"; }

// Mounts the namespace's own /proc, then runs its arguments. /proc's
// mount is made private first, so that the new one stays in the
// namespace: unshare's --mount-proc makes the whole tree private, which
// fails in a chroot (a Debian root's), where / is no mount point.
constexpr const char* kOwnProc =
    "mount --make-private /proc && mount -t proc proc /proc && exec \"$@\"";

// Orca in a process namespace of its own, with a /proc of its own, where
// it sees no other Orca of the user (it looks for them by name) and kills
// none; a user namespace too where the test is not root.
std::vector<std::string> OrcaCommand(const std::string& folder) {
    std::vector<std::string> argv{ZORVIK_UNSHARE};
    if (geteuid() != 0) {
        argv.insert(argv.end(), {"--user", "--map-current-user"});
    }
    argv.insert(argv.end(), {"--pid", "--fork", "--kill-child", "--mount", "--propagation",
                             "unchanged", "/bin/sh", "-c", kOwnProc, "sh", ZORVIK_ORCA, "-u",
                             folder + "/orca", "--debug-file", OrcaLogPath(folder)});
    return argv;
}

bool AwaitFile(const std::string& path, pid_t owner, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(path)) {
        if (WaitForEnd(owner, kPollPeriod) || std::chrono::steady_clock::now() > deadline) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string ScreenReaderReasonToSkip() {
    if (std::string(ZORVIK_ORCA).empty()) {
        return "orca is not installed (tools/install-deps.sh installs it)";
    }
    if (std::string(ZORVIK_DBUS_DAEMON).empty()) {
        return "dbus-daemon is not installed (tools/install-deps.sh installs it)";
    }
    if (std::string(ZORVIK_UNSHARE).empty()) {
        return "unshare (util-linux) is not installed";
    }
    return SpeechReasonToSkip();
}

std::vector<std::string> SessionEnvironment(const ScreenReader& reader,
                                            const std::string& display) {
    const std::string& folder = reader.folder;
    return EnvironmentWith(
        {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
         "NO_AT_BRIDGE", "SPEECHD_ADDRESS", "HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
         "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_SESSION_TYPE"},
        {"DISPLAY=" + display, "DBUS_SESSION_BUS_ADDRESS=" + reader.bus_address,
         SpeechAddress(reader.speech), "HOME=" + folder + "/home",
         "XDG_RUNTIME_DIR=" + folder + "/run", "XDG_CONFIG_HOME=" + folder + "/config",
         "XDG_DATA_HOME=" + folder + "/data", "XDG_CACHE_HOME=" + folder + "/cache",
         "XDG_SESSION_TYPE=x11", "GNOME_ACCESSIBILITY=1"});
}

std::optional<ScreenReader> StartScreenReader(const std::string& folder,
                                              const std::string& display, std::string& why) {
    std::error_code error;
    for (const char* sub : {"/home", "/run", "/config", "/data", "/cache", "/orca"}) {
        std::filesystem::create_directories(folder + sub, error);
    }
    chmod((folder + "/run").c_str(), 0700);
    if (error || !WriteFile(folder + "/orca/user-settings.conf", kOrcaSettings)) {
        why = "cannot write Orca's settings in " + folder;
        return std::nullopt;
    }
    ScreenReader reader{folder, "unix:path=" + folder + "/run/bus", -1, -1, {}};
    const std::optional<SpeechService> speech =
        StartSpeechService(folder + "/speech", why, SpeechVoice::kDummy);
    if (!speech) {
        return std::nullopt;
    }
    reader.speech = *speech;
    const std::vector<std::string> environment = SessionEnvironment(reader, display);
    const std::optional<pid_t> bus = Spawn(
        {{ZORVIK_DBUS_DAEMON, "--session", "--nofork", "--address=" + reader.bus_address},
         environment, folder, folder + "/bus.out", folder + "/bus.err"});
    if (!bus || !AwaitFile(folder + "/run/bus", *bus, kStartTimeout)) {
        why = "the session bus did not come up: " + ReadFile(folder + "/bus.err");
        if (bus) {
            reader.bus_pid = *bus;
        }
        StopScreenReader(reader);
        return std::nullopt;
    }
    reader.bus_pid = *bus;
    const std::optional<pid_t> orca =
        Spawn({OrcaCommand(folder), environment, folder, folder + "/orca.out", folder + "/orca.err"});
    if (!orca) {
        why = "cannot start " + std::string(ZORVIK_ORCA);
        StopScreenReader(reader);
        return std::nullopt;
    }
    reader.orca_pid = *orca;
    if (!AwaitSpoken(reader, kOrcaOn, 0, false, kStartTimeout)) {
        why = "Orca did not say \"" + std::string(kOrcaOn) + "\": " + ReadFile(folder + "/orca.out") +
              ReadFile(folder + "/orca.err") + OrcaLogLines(reader, "ERROR");
        StopScreenReader(reader);
        return std::nullopt;
    }
    return reader;
}

void StopScreenReader(ScreenReader& reader) {
    for (pid_t* pid : {&reader.orca_pid, &reader.bus_pid}) {
        if (*pid > 0) {
            KillAndReap(*pid);
            *pid = -1;
        }
    }
    StopSpeechService(reader.speech);
}

std::vector<std::string> Spoken(const ScreenReader& reader) {
    std::vector<std::string> texts;
    for (const QueuedMessage& message : QueuedMessages(reader.speech)) {
        texts.push_back(Heard(message.text));
    }
    return texts;
}

std::optional<std::size_t> AwaitSpoken(const ScreenReader& reader, const std::string& text,
                                       std::size_t from, bool prefix,
                                       std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::vector<std::string> texts = Spoken(reader);
        for (std::size_t index = from; index < texts.size(); ++index) {
            if (prefix ? texts[index].rfind(text, 0) == 0 : texts[index] == text) {
                return index;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
}

std::string OrcaLogLines(const ScreenReader& reader, const std::string& what) {
    std::istringstream log(ReadFile(OrcaLogPath(reader.folder)));
    std::string lines;
    std::string line;
    while (std::getline(log, line)) {
        if (line.find(what) != std::string::npos) {
            lines += line + "\n";
        }
    }
    return lines;
}

}  // namespace e2e
