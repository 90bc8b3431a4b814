// The desktop's voice: the game's sentences spoken by speech-dispatcher,
// the desktop's speech service, when the player asked for it (--speak).
// Its client library (libspeechd, which brings GLib) is loaded with
// dlopen only then, so that a game without --speak neither maps it nor
// connects to anything.
#ifndef ZORVIK_PLATFORM_DESKTOP_VOICE_H
#define ZORVIK_PLATFORM_DESKTOP_VOICE_H

// The soname of speech-dispatcher's client library, on Debian 12 and 13.
inline constexpr const char* kSpeechLibrary = "libspeechd.so.2";

// One connection to the speech service, owned by the entry function
// (through the session) for the whole run. All null and -1 when the game
// does not speak: without --speak, or once the service has gone.
struct Voice {
    void* library = nullptr;         // dlopen's handle of kSpeechLibrary
    void* connection = nullptr;      // the library's SPDConnection
    void* close_function = nullptr;  // the library's spd_close
    int socket = -1;                 // the connection's socket, written without blocking
};

#endif
