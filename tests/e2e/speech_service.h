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

// Why the speech tests cannot run here (no speech-dispatcher, no generic
// module), or empty.
std::string SpeechReasonToSkip();

// Starts a service in folder (made if missing) and waits until its socket
// is there; nullopt, with why filled in, when it does not come up.
std::optional<SpeechService> StartSpeechService(const std::string& folder, std::string& why);

// The game's environment entry that points it at the service.
std::string SpeechAddress(const SpeechService& service);

// Ends the service (SIGKILL, its own process id) and reaps it.
void StopSpeechService(SpeechService& service);

// Stops the service where it stands (SIGSTOP), as a hung one, or lets
// it go on (SIGCONT).
void HangSpeechService(const SpeechService& service, bool hung);

// A message the service queued, as its log says, with its priority
// (3: text).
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

}  // namespace e2e

#endif
