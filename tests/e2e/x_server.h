// A private X server (Xvfb) for one test, on a display number nobody
// else uses.
#ifndef ZORVIK_TESTS_E2E_X_SERVER_H
#define ZORVIK_TESTS_E2E_X_SERVER_H

#include <sys/types.h>

#include <optional>
#include <string>

namespace e2e {

struct XServer {
    pid_t pid;
    std::string display;  // e.g. ":90", the value for DISPLAY
};

// Starts Xvfb with one width by height screen of 24-bit colour, no TCP
// listener and no reset when its last client leaves, trying display
// numbers from 90 up until one is free, and returns once the server
// accepts connections. Its messages go to log_path. nullopt when no
// server could be started.
std::optional<XServer> StartXServer(const std::string& log_path, int width, int height);

// Merges resources (lines such as "Xft.dpi: 192") into the server's
// resource database with xrdb -merge, as a desktop's session does at
// login, taken as they are (no C preprocessor). The text goes through
// scratch_file. Returns whether xrdb succeeded.
bool MergeResources(const XServer& server, const std::string& resources,
                    const std::string& scratch_file);

// Ends the server started by StartXServer and reaps it.
void StopXServer(const XServer& server);

}  // namespace e2e

#endif
