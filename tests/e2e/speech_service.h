// A private speech-dispatcher for the speech tests: its own
// configuration, runtime folder, socket and log in a scratch folder, and
// an output module that needs no sound card (the generic module, whose
// "synthesis" appends each text to a file, its audio sent to ALSA's null
// device). What the service received is read off its own log, at its
// highest level, never from the game.
#ifndef ZORVIK_TESTS_E2E_SPEECH_SERVICE_H
#define ZORVIK_TESTS_E2E_SPEECH_SERVICE_H

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct SpeechService {
    std::string folder;  // scratch folder of the service's own files
    std::string socket;  // its Unix socket
    pid_t pid;
};

// The service's output module:
// - kRecord: the generic module, each text appended to a file at once;
// - kTimedVoice: the generic module running a short script that speaks
//   like a voice that takes real time (kVoiceMillisecondsPerCharacter of
//   the text), writing "start TEXT" before and "end TEXT" after to its
//   log (VoiceLines); a text cut off by the service ends no line;
// - kDummy: speech-dispatcher's own dummy module (a screen reader's
//   tests, which read the service's log alone).
enum class SpeechVoice { kRecord, kTimedVoice, kDummy };

// The timed voice's pace: about 16 characters a second, a voice's.
constexpr int kVoiceMillisecondsPerCharacter = 60;

// Why the speech tests cannot run here (no speech-dispatcher, no generic
// module), or empty.
std::string SpeechReasonToSkip();

// Starts a service with voice in folder (made if missing) and waits until
// its socket is there; nullopt, with why filled in, when it does not
// come up.
std::optional<SpeechService> StartSpeechService(const std::string& folder, std::string& why,
                                                SpeechVoice voice = SpeechVoice::kRecord);

// The game's environment entry that points it at the service.
std::string SpeechAddress(const SpeechService& service);

// Ends the service (SIGKILL, its own process id) and reaps it.
void StopSpeechService(SpeechService& service);

// Stops the service where it stands (SIGSTOP), as a hung one, or lets
// it go on (SIGCONT).
void HangSpeechService(const SpeechService& service, bool hung);

// A message the service queued, as its log says, with its priority
// (2: message, 3: text).
struct QueuedMessage {
    std::string text;
    int priority;
};

// The whole of the service's own log so far (level 5: every command a
// client sent, and what the service made of it).
std::string SpeechLog(const SpeechService& service);

// Every message the service has queued so far, in order.
std::vector<QueuedMessage> QueuedMessages(const SpeechService& service);

// Waits until the service has queued at least count messages, or
// timeout; returns those queued by then.
std::vector<QueuedMessage> AwaitQueuedMessages(const SpeechService& service, std::size_t count,
                                               std::chrono::milliseconds timeout);

// What the timed voice has done so far, a line each, in order: "start
// TEXT" as it begins a text, "end TEXT" once it has spoken it whole.
std::vector<std::string> VoiceLines(const SpeechService& service);

// Waits until the timed voice has written line, or timeout; whether it has.
bool AwaitVoiceLine(const SpeechService& service, const std::string& line,
                    std::chrono::milliseconds timeout);

// Another client of the service, as a screen reader's key echo: its
// texts at message priority, a screen reader's own. The caller closes it.
struct KeyEcho {
    int socket;
    std::string unread;  // what the service has answered past the last answer read
};

// Connects to the service and sets the client's name and priority;
// nullopt, with why filled in, when the service does not answer.
std::optional<KeyEcho> OpenKeyEcho(const SpeechService& service, std::string& why);

// Has the service speak text, and waits for its answers (the message
// queued); false when it does not take it.
bool Echo(KeyEcho& echo, const std::string& text);

void CloseKeyEcho(KeyEcho& echo);

}  // namespace e2e

#endif
