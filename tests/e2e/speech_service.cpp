/*
 * Runs a speech-dispatcher in a scratch folder and learns what it did from the files it leaves
 * there. Starting it writes the configuration first, then spawns the process and polls until its
 * socket exists. The log readers keep no position: they read the whole file again at each call, so
 * a waiting function just repeats the reading until its condition or its deadline is met. The key
 * echo is the one part that talks to the service over its socket, in strict turns of a command and
 * its answer.
 */
#include "speech_service.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "process.h"
#include "waits.h"

namespace e2e {
namespace {

constexpr std::chrono::milliseconds kPollPeriod{20};
// How the service's log names a queued message, at log level 5.
constexpr const char* kQueuedStart = "Queueing message |";
// The priority's digits follow this mark directly, where QueuedMessages reads them.
constexpr const char* kQueuedEnd = "| with priority ";

// Bounds one whole answer, however many lines or reads it takes.
constexpr std::chrono::milliseconds kAnswerTimeout{10000};
// How the key echo names itself to the service, and its priority.
constexpr const char* kEchoGreeting =
    "SET SELF CLIENT_NAME tests:key-echo:main\r\nSET SELF PRIORITY message\r\n";
// One answer for each SET command in the greeting, so the two change together: an answer left
// unread would be taken for the reply to the first SPEAK.
constexpr int kEchoGreetingAnswers = 2;

std::string LogPath(const SpeechService& service) {
    return service.folder + "/log/speech-dispatcher.log";
}

// Takes the folder rather than a service, because the voice's script is written before the service
// exists.
std::string VoiceLogPath(const std::string& folder) { return folder + "/voice.log"; }

// The generic module's configuration: its "synthesis" a shell command,
// which needs no sound card, given the text as one quoted word, whole:
// the module would split it at its sentences' ends, but the only
// delimiter it is given here is one no sentence holds.
std::string GenericModule(const std::string& command) {
    // The command lands inside a double-quoted value and is then run by a shell, so it may hold no
    // double quote, and the scratch folder's path in it no space or shell character.
    return "GenericExecuteSynth \"" + command + " \\'$DATA\\'\"\n"
           "GenericDelimiters \"|\"\n"
           "GenericMaxChunkLength 2000\n"
           "GenericLanguage \"en\" \"en\" \"utf-8\"\n"
           "AddVoice \"en\" \"MALE1\" \"en\"\n";
}

// The timed voice: the text's length at the voice's pace, between a line
// at its start and one at its end.
std::string TimedVoiceScript(const std::string& folder) {
    // A text of 12 characters, such as "Slot 1, red.", sleeps 12 * 60 / 1000 = 0.720 seconds. The
    // end line is written only after the sleep, so a script killed in between leaves its start
    // line alone.
    return "#!/bin/sh\n"
           "printf 'start %s\\n' \"$1\" >> " + VoiceLogPath(folder) + "\n"
           "sleep \"$(awk -v n=\"${#1}\" 'BEGIN { printf \"%.3f\", n * " +
           std::to_string(kVoiceMillisecondsPerCharacter) + " / 1000 }')\"\n"
           "printf 'end %s\\n' \"$1\" >> " + VoiceLogPath(folder) + "\n";
}

// The service's configuration: one output module, its audio (which the
// generic module never makes, and the dummy module's sample) sent to
// ALSA's null device.
bool WriteConfiguration(const std::string& folder, SpeechVoice voice) {
    const bool dummy = voice == SpeechVoice::kDummy;
    const std::string speechd =
        std::string(dummy ? "AddModule \"dummy\" \"sd_dummy\" \"dummy.conf\"\n"
                            "DefaultModule dummy\n"
                          : "AddModule \"voice\" \"sd_generic\" \"voice.conf\"\n"
                            "DefaultModule voice\n") +
        "DefaultLanguage \"en\"\n"
        "AudioOutputMethod \"alsa\"\n"
        "AudioALSADevice \"null\"\n";
    if (!WriteFile(folder + "/conf/speechd.conf", speechd)) {
        return false;
    }
    switch (voice) {
        case SpeechVoice::kRecord:
            // The redirection stands before the text that GenericModule appends; a shell takes
            // redirections anywhere in a command, so the text is still printf's argument and not
            // part of the file's name.
            return WriteFile(folder + "/conf/modules/voice.conf",
                             GenericModule("printf '%s\\\\n' >> " + folder + "/spoken.txt"));
        case SpeechVoice::kTimedVoice:
            return WriteFile(folder + "/voice.sh", TimedVoiceScript(folder)) &&
                   WriteFile(folder + "/conf/modules/voice.conf",
                             GenericModule("sh " + folder + "/voice.sh"));
        case SpeechVoice::kDummy:
            return true;
    }
    // Reached only by a value outside the enumeration, which counts as a failure to write.
    return false;
}

// Reads the service's answers until a last line ("NNN text", where the
// lines before it have "NNN-text"); false on no answer within the
// timeout, or an error's (4xx, 5xx).
bool AwaitAnswer(KeyEcho& echo) {
    // The buffer outlives the call, since one read may bring the end of this answer and the start
    // of the next. With "225-21" and then "225 OK MESSAGE QUEUED" waiting, the first line has '-'
    // at index 3 and is dropped, and the second, with a space there, ends the answer as a success.
    std::string& answer = echo.unread;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    for (;;) {
        const std::size_t line_end = answer.find("\r\n");
        if (line_end != std::string::npos) {
            const std::string line = answer.substr(0, line_end);
            answer.erase(0, line_end + 2);
            if (line.size() >= 4 && line[3] == ' ') {
                return line[0] == '2';
            }
            continue;
        }
        // Worked out afresh on each pass, so that many small reads cannot stretch the deadline.
        // The check for zero or less comes before poll, which would take a negative timeout as no
        // limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{echo.socket, POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char chunk[256];
        const ssize_t got = recv(echo.socket, chunk, sizeof chunk, 0);
        // Zero means the service closed the connection, a negative value an error; neither leaves
        // an answer to wait for.
        if (got <= 0) {
            return false;
        }
        answer.append(chunk, static_cast<std::size_t>(got));
    }
}

bool SendAll(int socket, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // MSG_NOSIGNAL turns a closed peer into a failed call instead of a SIGPIPE that would end
        // the test. The call may take only part of the text, so the next one goes on from what was
        // sent. An interrupted call counts as a failure.
        const ssize_t part = send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (part <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(part);
    }
    return true;
}

}  // namespace

std::string SpeechReasonToSkip() {
    if (std::string(ZORVIK_SPEECH_DISPATCHER).empty()) {
        return "speech-dispatcher is not installed (tools/install-deps.sh installs it)";
    }
    // Asked for whatever the voice, though the dummy voice does not use this module.
    if (!std::filesystem::exists(std::string(ZORVIK_SPEECH_MODULES) + "/sd_generic")) {
        return "speech-dispatcher's generic output module is missing";
    }
    return "";
}

std::optional<SpeechService> StartSpeechService(const std::string& folder, std::string& why,
                                                SpeechVoice voice) {
    std::error_code error;
    for (const char* sub : {"/conf/modules", "/log", "/run", "/home"}) {
        std::filesystem::create_directories(folder + sub, error);
    }
    // The runtime folder is the service's alone, as on a desktop.
    chmod((folder + "/run").c_str(), 0700);
    if (error || !WriteConfiguration(folder, voice)) {
        why = "cannot write the service's configuration in " + folder;
        return std::nullopt;
    }
    // The pid stays -1 until the process is spawned, and StopSpeechService and HangSpeechService
    // leave such a service alone.
    SpeechService service{folder, folder + "/run/speechd.sock", -1};
    // --run-single keeps the service from becoming a daemon, so the spawned pid is the one to stop
    // or hang. A timeout of 0 keeps it from ending by itself while no client is connected.
    // QueuedMessages depends on the log level, as its lines are written at level 5.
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
    // The socket's file is the sign of readiness. A service that ends early is noticed here too,
    // rather than waited for until the deadline.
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

// Clearing the pid makes a second call do nothing, so a number the system has since given to
// another process is not killed. A service stopped by HangSpeechService needs no waking first,
// since SIGKILL also ends a stopped process.
void StopSpeechService(SpeechService& service) {
    if (service.pid > 0) {
        KillAndReap(service.pid);
        service.pid = -1;
    }
}

// While hung, the service's socket still takes bytes into the kernel's buffer but nothing answers,
// so Echo fails only after kAnswerTimeout. The signal goes to this one process, not to its output
// module, which runs as another.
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
        // From "Queueing message |Red.| with priority 3" come the text "Red." and the priority 3.
        // The end mark is sought from the line's end, so a text that holds the same words is not
        // cut short. A message counts only when both marks stand on one line.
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
    // The result may hold more than count messages, or fewer after the timeout, so the caller has
    // to check its size.
    while (messages.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollPeriod);
        messages = QueuedMessages(service);
    }
    return messages;
}

std::vector<std::string> VoiceLines(const SpeechService& service) {
    std::vector<std::string> lines;
    std::istringstream log(ReadFile(VoiceLogPath(service.folder)));
    std::string line;
    while (std::getline(log, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The line must match whole, as "end Red." does. Lines from earlier texts count too, so a text
// spoken twice is found by its first ending. The lines are read before the deadline is checked, so
// even a zero timeout looks once.
bool AwaitVoiceLine(const SpeechService& service, const std::string& line,
                    std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::vector<std::string> lines = VoiceLines(service);
        if (std::find(lines.begin(), lines.end(), line) != lines.end()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
}

std::optional<KeyEcho> OpenKeyEcho(const SpeechService& service, std::string& why) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An equal size is refused as well, because the copy below includes the terminating null.
    if (service.socket.size() >= sizeof address.sun_path) {
        why = "the service's socket path is too long: " + service.socket;
        return std::nullopt;
    }
    std::memcpy(address.sun_path, service.socket.c_str(), service.socket.size() + 1);
    KeyEcho echo{socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0), ""};
    if (echo.socket < 0 ||
        connect(echo.socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !SendAll(echo.socket, kEchoGreeting)) {
        why = "cannot connect to the service at " + service.socket;
        CloseKeyEcho(echo);
        return std::nullopt;
    }
    for (int answer = 0; answer < kEchoGreetingAnswers; ++answer) {
        if (!AwaitAnswer(echo)) {
            why = "the service did not take the echo's name and priority";
            CloseKeyEcho(echo);
            return std::nullopt;
        }
    }
    return echo;
}

// The text may go out only once SPEAK has been accepted, and a line holding a single dot ends it,
// so the text itself must hold no such line. The second answer says the message was queued, not
// that it was spoken. After a false the exchange may be half done, and a late answer would be read
// as the next call's.
bool Echo(KeyEcho& echo, const std::string& text) {
    return SendAll(echo.socket, "SPEAK\r\n") && AwaitAnswer(echo) &&
           SendAll(echo.socket, text + "\r\n.\r\n") && AwaitAnswer(echo);
}

// Does nothing for a socket that never opened or is already closed, so OpenKeyEcho can call it on
// each of its failures. Copies of a KeyEcho share one descriptor, and only the one given here is
// marked closed.
void CloseKeyEcho(KeyEcho& echo) {
    if (echo.socket >= 0) {
        close(echo.socket);
        echo.socket = -1;
    }
}

}  // namespace e2e
