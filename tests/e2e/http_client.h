// The smallest HTTP/1.1 client, for a WebDriver server on the loopback
// interface: one request a connection, JSON in and out, bounded in time.
// It connects to 127.0.0.1 alone.
#ifndef ZORVIK_TESTS_E2E_HTTP_CLIENT_H
#define ZORVIK_TESTS_E2E_HTTP_CLIENT_H

#include <chrono>
#include <optional>
#include <string>

namespace e2e {

struct HttpReply {
    int status;        // e.g. 200
    std::string body;  // whole, with any chunked encoding undone
};

// Sends method (GET, POST, DELETE) for path to 127.0.0.1:port with body
// as application/json (none when empty) and reads the whole reply
// within timeout. nullopt, with the reason in why, when the server could
// not be reached or its reply did not come whole.
std::optional<HttpReply> HttpRequest(int port, const std::string& method, const std::string& path,
                                     const std::string& body, std::chrono::milliseconds timeout,
                                     std::string& why);

// A loopback port that was free a moment ago, for a server to listen
// on; 0 when none could be had.
int FreeLoopbackPort();

}  // namespace e2e

#endif
