// Real input for the game under the test compositor, through one
// wayland_input process (a virtual keyboard and pointer) for the whole
// test. It takes the xdotool commands the tests give under X, so the same
// tests serve both servers.
#ifndef ZORVIK_TESTS_E2E_VIRTUAL_INPUT_H
#define ZORVIK_TESTS_E2E_VIRTUAL_INPUT_H

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "wayland_server.h"

namespace e2e {

struct VirtualInput {
    pid_t pid;
    int commands;                  // our end of wayland_input's command socket
    std::string replies_path;      // its standard output: one "synced" a sync
    int syncs;                     // the syncs asked for so far
    const Compositor* compositor;  // borrowed; outlives the input
};

// Starts wayland_input on the compositor and waits until its keyboard's
// keymap is in place. nullopt when it could not start.
std::optional<VirtualInput> StartVirtualInput(const Compositor& compositor);

// Ends wayland_input (the end of its commands) and reaps it.
void StopVirtualInput(VirtualInput& input);

// Sends what xdotool would for args and waits until the compositor has
// it all; false for a command it does not know or a lost input process.
// Known: "mousemove [--window ID] X Y" (ID: sway's container id),
// "click [--repeat N] [--delay MS] BUTTON", "keydown|keyup [--delay MS]
// KEY" with KEY a lower-case letter, a digit, "Return" or "Escape".
bool SendXdotool(VirtualInput& input, const std::vector<std::string>& args);

// The same without waiting: the commands go on while the test does.
bool StartXdotool(VirtualInput& input, const std::vector<std::string>& args);

}  // namespace e2e

#endif
