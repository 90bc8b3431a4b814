// How long the end-to-end tests wait for what only has to happen in the
// end: a program of the rig starting, a tool or a browser answering, a
// page loading, the game's window showing, a process ending once told to.
// These limits promise nothing about the game; they are wide enough for
// a two-core machine whose cores are also building and running other
// roots' suites, and a test that passes waits only as long as the thing
// takes. A limit that is itself what a test checks (the game idle, asleep
// on its connection, a quit signal answered at once, a lost server
// ending the game at once) is no such room: it stays beside its test.
#ifndef ZORVIK_TESTS_E2E_WAITS_H
#define ZORVIK_TESTS_E2E_WAITS_H

#include <chrono>

namespace e2e {

// A program of the rig, from its spawn until it is ready to be used: an
// X server, sway, speech-dispatcher, the web server, a browser up to its
// first page (every step of its start inside this one deadline).
inline constexpr std::chrono::milliseconds kStartRoom{60000};
// One answer from a program already running: a browser's call, a tool
// run to its end (xdotool, xrdb, grim, swaymsg, jq).
inline constexpr std::chrono::milliseconds kAnswerRoom{30000};
// A page loaded and started, or the game's window shown with its board,
// or a burst of input worked through.
inline constexpr std::chrono::milliseconds kShowRoom{60000};
// A process's end after it was told to end (Escape, the close button,
// SIGTERM) where how soon is not what the test checks.
inline constexpr std::chrono::milliseconds kEndRoom{30000};

}  // namespace e2e

#endif
