/*
 * Carries one HTTP exchange per connection over the loopback interface, and can ask the kernel for
 * a port a server may use. A request is sent whole, then the reply is gathered until the server
 * closes the connection, and only then split into status, headers and body. That order depends on
 * the request asking for the close, since the reading step never looks at a length. Chunked
 * framing is taken off last, once the headers have shown it is there.
 */
#include "http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "send_all.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kReadChunk = 1 << 16;
constexpr const char* kHeadersEnd = "\r\n\r\n";

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Everything the server sends until it closes, within deadline.
std::optional<std::string> ReadToEnd(int descriptor, Clock::time_point deadline) {
    std::string bytes;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd waiting{descriptor, POLLIN, 0};
        // A negative timeout would make poll wait for ever, so time already run out becomes 0,
        // which returns at once.
        const int ready = poll(&waiting, 1, static_cast<int>(std::max<long>(left.count(), 0)));
        // A signal is no failure: the loop starts over and works out the time left anew.
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        char chunk[kReadChunk];
        const ssize_t count = recv(descriptor, chunk, sizeof chunk, 0);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        // Zero bytes mean the server has closed its side, the one way this loop succeeds.
        if (count == 0) {
            return bytes;
        }
        bytes.append(chunk, static_cast<size_t>(count));
    }
}

// A chunked body's content; nullopt when it is cut short.
std::optional<std::string> Unchunked(const std::string& body) {
    std::string content;
    size_t at = 0;
    for (;;) {
        const size_t line_end = body.find("\r\n", at);
        if (line_end == std::string::npos) {
            return std::nullopt;
        }
        // strtoul stops at the first character that is no hex digit, be it the line's end or a
        // chunk extension.
        const size_t size = std::strtoul(body.c_str() + at, nullptr, 16);
        if (size == 0) {
            return content;
        }
        if (body.size() < line_end + 2 + size) {
            return std::nullopt;
        }
        content += body.substr(line_end + 2, size);
        // The last 2 steps over the line break that closes the chunk's data.
        at = line_end + 2 + size + 2;
    }
}

}  // namespace

std::optional<HttpReply> HttpRequest(int port, const std::string& method, const std::string& path,
                                     const std::string& body, std::chrono::milliseconds timeout,
                                     std::string& why) {
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    if (descriptor < 0 ||
        connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (descriptor >= 0) {
            close(descriptor);
        }
        why = "cannot connect to 127.0.0.1:" + std::to_string(port);
        return std::nullopt;
    }
    // Without "Connection: close" an HTTP/1.1 server may keep the connection open, and ReadToEnd
    // would run into its deadline.
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                          std::to_string(port) + "\r\nConnection: close\r\n";
    // A POST with no body still states a length of 0.
    if (!body.empty() || method == "POST") {
        request += "Content-Type: application/json\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n";
    }
    request += "\r\n" + body;
    const bool sent = SendAll(descriptor, request);
    // The timeout starts counting here, after connecting and sending.
    const std::optional<std::string> reply =
        sent ? ReadToEnd(descriptor, Clock::now() + timeout) : std::nullopt;
    close(descriptor);
    // A missing reply also gives npos, so the test below stops before it dereferences reply.
    const size_t headers_end = reply ? reply->find(kHeadersEnd) : std::string::npos;
    if (headers_end == std::string::npos || reply->rfind("HTTP/1.", 0) != 0) {
        why = method + " " + path + ": no whole reply in time";
        return std::nullopt;
    }
    const std::string headers = reply->substr(0, headers_end);
    // In "HTTP/1.1 200 OK" the first space is at 8, so atoi reads from 9 and stops after 200.
    HttpReply answer{std::atoi(reply->c_str() + reply->find(' ') + 1),
                     reply->substr(headers_end + 4)};
    // Header names may come in any case, so the search runs on a lowered copy.
    std::string lower = headers;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("transfer-encoding: chunked") != std::string::npos) {
        const std::optional<std::string> content = Unchunked(answer.body);
        if (!content) {
            why = method + " " + path + ": a chunked reply cut short";
            return std::nullopt;
        }
        answer.body = *content;
    }
    return answer;
}

int FreeLoopbackPort() {
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reads back.
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    int port = 0;
    if (descriptor >= 0 &&
        bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    // Closing gives the port up for the server to bind, so another process could take it first.
    if (descriptor >= 0) {
        close(descriptor);
    }
    return port;
}

}  // namespace e2e
