// A static web server on the loopback interface for one test: the folder
// of a page, served over HTTP as a browser would fetch it from a host.
#ifndef ZORVIK_TESTS_E2E_WEB_SERVER_H
#define ZORVIK_TESTS_E2E_WEB_SERVER_H

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace e2e {

struct WebServer {
    pid_t pid;
    int port;         // on 127.0.0.1, picked by the system
    std::string url;  // "http://127.0.0.1:PORT/", the folder's root
};

// Serves folder with Python's http.server, bound to 127.0.0.1 only and to
// a free port that the system picks, and returns once it listens. Its
// output (a line per request) goes to scratch/web_server.out and .err.
// nullopt, with the reason in why, when it did not listen within
// kStartRoom (waits.h).
std::optional<WebServer> StartWebServer(const std::string& folder, const std::string& scratch,
                                        std::string& why);

// One file of the folder answered late, as over a slow network: the
// path the page asks for ("zorvik.wasm") and how long after the request.
struct LateFile {
    std::string path;
    std::chrono::milliseconds delay;
};

// As StartWebServer, but late.path is answered late.delay after it is
// asked for, and every other file at once.
std::optional<WebServer> StartWebServerWithALateFile(const std::string& folder,
                                                     const std::string& scratch,
                                                     const LateFile& late, std::string& why);

// Ends the server (the page's next request is then refused) and reaps it.
void StopWebServer(const WebServer& server);

}  // namespace e2e

#endif
