// The desktop's Say: speech-dispatcher's client library, loaded with
// dlopen, makes the connection (finding the service's address, starting
// the service where the desktop lets it, and the greeting); each sentence
// then goes out as one write of the service's own protocol (SSIP) on the
// library's socket, without blocking, and the service's answers are read
// off without blocking before the next one. The library itself would wait
// for each answer, and a hung service would then hang the game.
#include <dlfcn.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"

#ifdef ZORVIK_HAVE_SPEECH
#include <libspeechd.h>
#endif

namespace {

constexpr const char* kClientName = "zorvik";
// Room for one message: the commands around the longest sentence (4 KB
// of UTF-8, in Russian about 1.6 KB).
constexpr std::size_t kMessageCapacity = 4096 + 128;
constexpr std::size_t kAnswerChunk = 512;
// The commands before and after each sentence: message priority, the
// screen reader's own (Orca speaks its key echo at it), so that neither
// cuts the other off: a message waits until the one being spoken has
// ended, where one at text priority would be cancelled by the echo of
// the very key that made it. Then the game's own sentence still being
// spoken cut off, as the next one replaces it; the sentence itself,
// ended by a line holding a dot.
constexpr const char* kMessageStart = "SET SELF PRIORITY message\r\nCANCEL SELF\r\nSPEAK\r\n";
constexpr const char* kMessageEnd = "\r\n.\r\n";

// One line on standard error, whatever the reason holds: the library's
// reasons run over several lines and end in one.
void TellUnavailable(const char* reason) {
    std::fputs("Speech is not available: ", stderr);
    bool gap = false;
    for (const char* c = reason; *c != '\0'; ++c) {
        const bool line_end = *c == '\n' || *c == '\r';
        if (line_end) {
            gap = true;
            continue;
        }
        if (gap) {
            std::fputc(' ', stderr);
            gap = false;
        }
        std::fputc(*c, stderr);
    }
    std::fputs("; playing on without it.\n", stderr);
}

#ifdef ZORVIK_HAVE_SPEECH
using OpenFunction = decltype(&spd_open2);
using CloseFunction = decltype(&spd_close);
using LanguageFunction = decltype(&spd_set_language);
#endif

void Silence(Voice& voice) {
#ifdef ZORVIK_HAVE_SPEECH
    if (voice.connection != nullptr && voice.close_function != nullptr) {
        reinterpret_cast<CloseFunction>(voice.close_function)(
            static_cast<SPDConnection*>(voice.connection));
    }
#endif
    // The library stays mapped: GLib, which it brought in, is not made to
    // be unloaded.
    voice = Voice{voice.library};
}

// Reads whatever the service has answered so far, without waiting; false
// once the service has closed the connection or it failed.
bool DrainAnswers(int socket) {
    char answers[kAnswerChunk];
    for (;;) {
        const ssize_t got = recv(socket, answers, sizeof answers, MSG_DONTWAIT);
        if (got > 0) {
            continue;
        }
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
}

// Puts sentence between the commands, each line end in it made a space
// (the protocol ends the text at a line holding a dot alone); cut short
// at the capacity. Returns the message's length.
std::size_t ComposeMessage(const char* sentence, char (&message)[kMessageCapacity]) {
    const std::size_t start = std::strlen(kMessageStart);
    const std::size_t end = std::strlen(kMessageEnd);
    std::memcpy(message, kMessageStart, start);
    std::size_t length = start;
    for (const char* c = sentence; *c != '\0' && length + end < kMessageCapacity; ++c) {
        message[length++] = *c == '\r' || *c == '\n' ? ' ' : *c;
    }
    std::memcpy(message + length, kMessageEnd, end);
    return length + end;
}

}  // namespace

#ifdef ZORVIK_HAVE_SPEECH

Voice OpenVoice(bool speak, const char* language_tag) {
    if (!speak) {
        return Voice{};
    }
    void* library = dlopen(kSpeechLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        TellUnavailable(dlerror());
        return Voice{};
    }
    const auto open = reinterpret_cast<OpenFunction>(dlsym(library, "spd_open2"));
    void* close = dlsym(library, "spd_close");
    const auto language = reinterpret_cast<LanguageFunction>(dlsym(library, "spd_set_language"));
    if (open == nullptr || close == nullptr || language == nullptr) {
        TellUnavailable("its client library lacks spd_open2, spd_close or spd_set_language");
        return Voice{library};
    }
    char* error = nullptr;
    // The default address: SPEECHD_ADDRESS, else the desktop's own socket,
    // the service started there when it does not run yet.
    SPDConnection* connection =
        open(kClientName, "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    if (connection == nullptr) {
        TellUnavailable(error != nullptr ? error : "the speech service cannot be reached");
        std::free(error);
        return Voice{library};
    }
    std::free(error);
    // The voice of the sentences' language, not the screen reader's.
    language(connection, language_tag);
    return Voice{library, connection, close, connection->socket};
}

#else

Voice OpenVoice(bool speak, const char*) {
    if (speak) {
        TellUnavailable("this build of the game has no speech");
    }
    return Voice{};
}

#endif

void Say(Voice& voice, const char* sentence) {
    if (voice.socket < 0 || sentence[0] == '\0') {
        return;
    }
    if (!DrainAnswers(voice.socket)) {
        TellUnavailable("the speech service has gone away");
        Silence(voice);
        return;
    }
    char message[kMessageCapacity];
    const std::size_t length = ComposeMessage(sentence, message);
    const ssize_t sent = send(voice.socket, message, length, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent == static_cast<ssize_t>(length)) {
        return;
    }
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;  // the service reads nothing now: this sentence is dropped, as the next cuts it off
    }
    // Gone, or a part of the message sent, which leaves the protocol
    // out of step.
    TellUnavailable(sent < 0 ? std::strerror(errno) : "the speech service does not keep up");
    Silence(voice);
}

void CloseVoice(Voice& voice) { Silence(voice); }
