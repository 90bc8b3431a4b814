// A private headless Wayland compositor (sway) for one test, the Wayland
// counterpart of x_server.h, and the commands run against it. sway
// refuses to run as root, so when the tests run as root the compositor,
// the game and every tool talking to it run as the user that
// ZORVIK_WAYLAND_USER names.
#ifndef ZORVIK_TESTS_E2E_WAYLAND_SERVER_H
#define ZORVIK_TESTS_E2E_WAYLAND_SERVER_H

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// Whether this test run is on Wayland: ZORVIK_E2E_SERVER is "wayland".
// Anything else, or nothing, is the X server.
bool UsesWayland();

struct Compositor {
    pid_t pid;
    std::string runtime_dir;          // XDG_RUNTIME_DIR: private to the compositor's user
    std::string socket;               // WAYLAND_DISPLAY, a name inside runtime_dir
    std::string ipc_socket;           // SWAYSOCK, sway's command socket
    std::string scratch;              // for the tools' output
    std::optional<std::string> user;  // the user it runs as, when the tests run as root
};

// Starts sway with the headless backend and the pixman renderer, one
// output at (0, 0) of 640 by 560 logical pixels at output_scale device
// pixels a side each (a mode of 640 by 560 times output_scale), the
// pointer hidden (it would show in the pictures), no borders, and the
// game's window floating at its own size; returns once sway answers on
// its command socket. The runtime folder and the log go into scratch,
// which is opened to the compositor's user. nullopt, with the reason in
// why, when sway could not be started.
std::optional<Compositor> StartCompositor(const std::string& scratch, int output_scale,
                                          std::string& why);

// Ends the compositor started by StartCompositor and reaps it.
void StopCompositor(const Compositor& compositor);

// argv run as the compositor's user: through setpriv when the tests run
// as root, unchanged otherwise. setpriv execs argv, so the process id
// stays the program's own.
std::vector<std::string> AsCompositorUser(const Compositor& compositor,
                                          const std::vector<std::string>& argv);

// The path the compositor's user runs a program of this build from (the
// game, wayland_input), given the path the build put it at: the file of
// that name in the folder ZORVIK_WAYLAND_PROGRAMS names, when set (it
// holds copies where that user can reach them, for a build out of its
// reach such as one under /root), else built itself.
std::string CompositorUserProgram(const std::string& built);

// This process's environment for a Wayland client of the compositor:
// XDG_RUNTIME_DIR, WAYLAND_DISPLAY and SWAYSOCK set (and HOME to the
// compositor's user's home when it runs as one), DISPLAY removed, and
// the entries of added put in.
std::vector<std::string> CompositorEnvironment(const Compositor& compositor,
                                               const std::vector<std::string>& added);

// Runs swaymsg with args; its standard output, or nullopt when it failed.
std::optional<std::string> SwayMsg(const Compositor& compositor,
                                   const std::vector<std::string>& args);

// The place of a window as sway shows it: its content's top-left corner
// on the output, its size and its title.
struct CompositorWindow {
    long id;  // sway's container id
    int left;
    int top;
    int width;
    int height;
    std::string shell;  // "xdg_shell" for a native client, "xwayland" for an X one
    std::string title;
};

// The window titled title once sway has floated it (it does so a moment
// after the window first maps, and places it anew then); nullopt when
// none was floating within timeout.
std::optional<CompositorWindow> AwaitFloatingWindow(const Compositor& compositor,
                                                    const std::string& title,
                                                    std::chrono::milliseconds timeout);

// The window with sway's container id, as the compositor shows it now.
std::optional<CompositorWindow> WindowById(const Compositor& compositor, long id);

}  // namespace e2e

#endif
