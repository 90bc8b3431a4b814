#include "speech_service.h"

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "process.h"
#include "waits.h"

namespace e2e {
namespace {

constexpr std::chrono::milliseconds kPollPeriod{20};
// How the service's log names a queued message, at log level 5.
constexpr const char* kQueuedStart = "Queueing message |";
constexpr const char* kQueuedEnd = "| with priority ";

std::string LogPath(const SpeechService& service) {
    return service.folder + "/log/speech-dispatcher.log";
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    return static_cast<bool>(file);
}

// The service's configuration: one output module, the generic one, its
// "synthesis" a shell command appending the text to a file, which needs
// no sound card; the audio it never makes would go to ALSA's null device.
bool WriteConfiguration(const std::string& folder) {
    const std::string speechd =
        "AddModule \"record\" \"sd_generic\" \"record.conf\"\n"
        "DefaultModule record\n"
        "DefaultLanguage \"en\"\n"
        "AudioOutputMethod \"alsa\"\n"
        "AudioALSADevice \"null\"\n";
    const std::string module = "GenericExecuteSynth \"printf '%s\\\\n' \\'$DATA\\' >> " + folder +
                               "/spoken.txt\"\n"
                               "GenericLanguage \"en\" \"en\" \"utf-8\"\n"
                               "AddVoice \"en\" \"MALE1\" \"en\"\n";
    return WriteFile(folder + "/conf/speechd.conf", speechd) &&
           WriteFile(folder + "/conf/modules/record.conf", module);
}

}  // namespace

std::string SpeechReasonToSkip() {
    if (std::string(ZORVIK_SPEECH_DISPATCHER).empty()) {
        return "speech-dispatcher is not installed (tools/install-deps.sh installs it)";
    }
    if (!std::filesystem::exists(std::string(ZORVIK_SPEECH_MODULES) + "/sd_generic")) {
        return "speech-dispatcher's generic output module is missing";
    }
    return "";
}

std::optional<SpeechService> StartSpeechService(const std::string& folder, std::string& why) {
    std::error_code error;
    for (const char* sub : {"/conf/modules", "/log", "/run", "/home"}) {
        std::filesystem::create_directories(folder + sub, error);
    }
    // The runtime folder is the service's alone, as on a desktop.
    chmod((folder + "/run").c_str(), 0700);
    if (error || !WriteConfiguration(folder)) {
        why = "cannot write the service's configuration in " + folder;
        return std::nullopt;
    }
    SpeechService service{folder, folder + "/run/speechd.sock", -1};
    const std::vector<std::string> argv{ZORVIK_SPEECH_DISPATCHER,
                                        "--run-single",
                                        "--timeout",
                                        "0",
                                        "--config-dir",
                                        folder + "/conf",
                                        "--module-dir",
                                        ZORVIK_SPEECH_MODULES,
                                        "--log-dir",
                                        folder + "/log",
                                        "--log-level",
                                        "5",
                                        "--communication-method",
                                        "unix_socket",
                                        "--socket-path",
                                        service.socket,
                                        "--pid-file",
                                        folder + "/run/speechd.pid"};
    const std::vector<std::string> environment =
        EnvironmentWith({"SPEECHD_ADDRESS", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"},
                        {"HOME=" + folder + "/home", "XDG_RUNTIME_DIR=" + folder + "/run"});
    const std::optional<pid_t> pid =
        Spawn({argv, environment, folder, folder + "/stdout", folder + "/stderr"});
    if (!pid) {
        why = "cannot start " + std::string(ZORVIK_SPEECH_DISPATCHER);
        return std::nullopt;
    }
    service.pid = *pid;
    const auto deadline = std::chrono::steady_clock::now() + kStartRoom;
    while (!std::filesystem::exists(service.socket)) {
        if (WaitForEnd(service.pid, kPollPeriod) || std::chrono::steady_clock::now() > deadline) {
            why = "speech-dispatcher did not come up: " + ReadFile(folder + "/stderr") +
                  ReadFile(LogPath(service));
            StopSpeechService(service);
            return std::nullopt;
        }
    }
    return service;
}

std::string SpeechAddress(const SpeechService& service) {
    return "SPEECHD_ADDRESS=unix_socket:" + service.socket;
}

void StopSpeechService(SpeechService& service) {
    if (service.pid > 0) {
        KillAndReap(service.pid);
        service.pid = -1;
    }
}

void HangSpeechService(const SpeechService& service, bool hung) {
    if (service.pid > 0) {
        kill(service.pid, hung ? SIGSTOP : SIGCONT);
    }
}

std::string SpeechLog(const SpeechService& service) { return ReadFile(LogPath(service)); }

std::vector<QueuedMessage> QueuedMessages(const SpeechService& service) {
    std::vector<QueuedMessage> messages;
    std::istringstream log(SpeechLog(service));
    std::string line;
    while (std::getline(log, line)) {
        const std::size_t start = line.find(kQueuedStart);
        const std::size_t end = line.rfind(kQueuedEnd);
        if (start == std::string::npos || end == std::string::npos || end < start) {
            continue;
        }
        const std::size_t text = start + std::string(kQueuedStart).size();
        messages.push_back({line.substr(text, end - text),
                            std::atoi(line.c_str() + end + std::string(kQueuedEnd).size())});
    }
    return messages;
}

std::vector<QueuedMessage> AwaitQueuedMessages(const SpeechService& service, std::size_t count,
                                               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<QueuedMessage> messages = QueuedMessages(service);
    while (messages.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollPeriod);
        messages = QueuedMessages(service);
    }
    return messages;
}

}  // namespace e2e
