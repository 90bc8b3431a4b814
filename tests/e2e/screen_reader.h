// A private Orca screen reader for the page's tests: its own D-Bus
// session bus (on which the accessibility bus is started on demand), its
// own home, XDG folders and settings (speech through speech-dispatcher,
// no first-run questions, its debug log kept), its own speech-dispatcher
// (the dummy module, log level 5), and its own process namespace, since
// Orca will not start beside another Orca of the same user. What Orca
// said is read off the service's log, never from Orca.
#ifndef ZORVIK_TESTS_E2E_SCREEN_READER_H
#define ZORVIK_TESTS_E2E_SCREEN_READER_H

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "speech_service.h"

namespace e2e {

struct ScreenReader {
    std::string folder;       // scratch folder of its own files
    std::string bus_address;  // DBUS_SESSION_BUS_ADDRESS's value
    pid_t bus_pid;            // the session bus
    pid_t orca_pid;           // unshare, which holds Orca and ends it with itself
    SpeechService speech;
};

// Why Orca's tests cannot run here (no orca, dbus-daemon, unshare or
// speech-dispatcher), or empty.
std::string ScreenReaderReasonToSkip();

// The environment of every program of the session on display: its
// bus, home and XDG folders, and the service's address.
std::vector<std::string> SessionEnvironment(const ScreenReader& reader,
                                            const std::string& display);

// Starts the bus, the speech service and Orca on display, in folder
// (made if missing), and waits until Orca has said it is on; nullopt,
// with why filled in, when one of them does not come up.
std::optional<ScreenReader> StartScreenReader(const std::string& folder,
                                              const std::string& display, std::string& why);

// Ends Orca, the speech service and the bus (SIGKILL, their own process
// ids) and reaps them.
void StopScreenReader(ScreenReader& reader);

// Every text Orca has had spoken so far, in order, its SSML marks taken
// out, its entities read and its ends trimmed of spaces and no-break
// spaces.
std::vector<std::string> Spoken(const ScreenReader& reader);

// Waits until a text spoken after the first from texts is heard, equal
// to text or, with prefix, starting with it; its index, or nullopt after
// timeout.
std::optional<std::size_t> AwaitSpoken(const ScreenReader& reader, const std::string& text,
                                       std::size_t from, bool prefix,
                                       std::chrono::milliseconds timeout);

// The lines of Orca's debug log holding what, for a failure's message.
std::string OrcaLogLines(const ScreenReader& reader, const std::string& what);

}  // namespace e2e

#endif
