// A WebSocket client (RFC 6455) of the smallest kind, for a browser's
// automation interface on the loopback interface: text messages only,
// one connection, every call bounded in time. It never reaches off this
// machine: it connects to 127.0.0.1 alone.
#ifndef ZORVIK_TESTS_E2E_WEBSOCKET_H
#define ZORVIK_TESTS_E2E_WEBSOCKET_H

#include <chrono>
#include <optional>
#include <string>

namespace e2e {

struct WebSocket {
    int socket = -1;
    std::string pending;  // bytes read past the last whole frame
    std::string error;    // why the last call that failed did
};

// Connects to ws://127.0.0.1:port/path and completes the opening
// handshake within timeout. nullopt, with the reason in why, when the
// server is not there or does not switch to the WebSocket protocol.
std::optional<WebSocket> ConnectWebSocket(int port, const std::string& path,
                                          std::chrono::milliseconds timeout, std::string& why);

// Sends text as one masked text frame. false, with the reason in
// socket.error, when the connection is gone.
bool SendText(WebSocket& socket, const std::string& text);

// The next whole text message, read until deadline (pings answered,
// pongs skipped). nullopt, with the reason in socket.error, when none
// came, the server closed, or it sent what the protocol does not allow.
std::optional<std::string> ReadText(WebSocket& socket,
                                    std::chrono::steady_clock::time_point deadline);

// Closes the connection at once (no closing handshake: the browser is
// ended right after).
void CloseWebSocket(WebSocket& socket);

}  // namespace e2e

#endif
