/*
 * Speaks the client side of the WebSocket protocol over a blocking loopback TCP socket.
 * ConnectWebSocket must succeed first: it sends the HTTP upgrade request and hands back a socket
 * whose pending buffer starts at the first frame byte. Sending wraps a text in one masked frame,
 * while ReadText alternates between cutting whole frames off the front of pending and reading more
 * bytes onto its end. Since pending outlives each call, bytes that arrive early or in pieces are
 * kept for the next one. CloseWebSocket releases the descriptor.
 */
#include "websocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>

#include "send_all.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The top bit means "last frame of the message" in a frame's first byte and "payload is masked" in
// its second, hence two names for 0x80.
constexpr std::uint8_t kFinal = 0x80;
constexpr std::uint8_t kMasked = 0x80;
constexpr std::uint8_t kOpcodeBits = 0x0f;
constexpr std::uint8_t kContinuation = 0x0;
constexpr std::uint8_t kText = 0x1;
constexpr std::uint8_t kClose = 0x8;
constexpr std::uint8_t kPing = 0x9;
constexpr std::uint8_t kPong = 0xa;
constexpr std::uint8_t kLengthBits = 0x7f;
constexpr std::uint8_t kLength16 = 126;  // a 16-bit length follows
constexpr std::uint8_t kLength64 = 127;  // a 64-bit length follows
constexpr size_t kShortestLength = 126;  // the first length that needs 16 bits
constexpr size_t kLongestLength16 = 0xffff;
constexpr size_t kReadChunk = 1 << 16;
constexpr const char* kHeadersEnd = "\r\n\r\n";

// Appends what the socket has to pending, waiting until deadline for
// something. false, with the reason in error, when nothing came.
bool ReadMore(WebSocket& socket, Clock::time_point deadline) {
    // Each pass works out the time left anew, so an interrupted call does not extend the deadline.
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd waiting{socket.socket, POLLIN, 0};
        // A negative timeout would make poll wait for ever. Clamped to 0, a call past its deadline
        // still picks up bytes that have already arrived.
        const int ready = poll(&waiting, 1, static_cast<int>(std::max<long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            socket.error = ready == 0 ? "the browser did not answer in time" : "poll failed";
            return false;
        }
        char chunk[kReadChunk];
        const ssize_t count = recv(socket.socket, chunk, sizeof chunk, 0);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A count of 0 is the peer's orderly end of the stream; other receive errors are reported
        // the same way.
        if (count <= 0) {
            socket.error = "the browser closed the connection";
            return false;
        }
        socket.pending.append(chunk, static_cast<size_t>(count));
        return true;
    }
}

// Sends payload as one unfragmented frame: opcode byte, length, four mask bytes, masked payload. A
// text of 5 bytes starts 0x81 0x85.
bool SendFrame(WebSocket& socket, std::uint8_t opcode, const std::string& payload) {
    std::string frame(1, static_cast<char>(kFinal | opcode));
    const size_t size = payload.size();
    // The shortest length form that fits is used, high byte first. A payload of 300 bytes is
    // written as 126 with the mask bit, then 0x01 0x2c.
    if (size < kShortestLength) {
        frame += static_cast<char>(kMasked | size);
    } else if (size <= kLongestLength16) {
        frame += static_cast<char>(kMasked | kLength16);
        frame += static_cast<char>(size >> 8);
        frame += static_cast<char>(size & 0xff);
    } else {
        frame += static_cast<char>(kMasked | kLength64);
        for (int shift = 56; shift >= 0; shift -= 8) {
            frame += static_cast<char>((static_cast<std::uint64_t>(size) >> shift) & 0xff);
        }
    }
    // A client masks every frame it sends, with a key of its own choosing.
    static std::minstd_rand keys{std::random_device{}()};
    char mask[4];
    for (char& byte : mask) {
        byte = static_cast<char>(keys() & 0xff);
    }
    frame.append(mask, sizeof mask);
    for (size_t i = 0; i < size; ++i) {
        // The mask repeats every four bytes, and the receiver gets the payload back by the same
        // XOR with the mask sent ahead of it.
        frame += static_cast<char>(payload[i] ^ mask[i % 4]);
    }
    if (!SendAll(socket.socket, frame)) {
        socket.error = "the browser's connection is gone";
        return false;
    }
    return true;
}

// A whole frame at the start of pending: its opcode, whether it ends a
// message, and its payload, taken out of pending. nullopt while it is
// not whole yet; an opcode of 0xff for a frame a server may not send.
struct WholeFrame {
    std::uint8_t opcode;
    bool final;
    std::string payload;
};

// Nothing is removed from pending until the whole frame is there, so the caller can read more and
// simply call again.
std::optional<WholeFrame> TakeFrame(std::string& pending) {
    if (pending.size() < 2) {
        return std::nullopt;
    }
    const auto byte = [&pending](size_t at) { return static_cast<std::uint8_t>(pending[at]); };
    const bool final = (byte(0) & kFinal) != 0;
    const std::uint8_t opcode = byte(0) & kOpcodeBits;
    if ((byte(1) & kMasked) != 0) {
        // The bytes stay in pending, so later calls give 0xff again; ReadText fails on it as an
        // unexpected opcode.
        return WholeFrame{0xff, true, ""};  // a server never masks
    }
    size_t header = 2;
    std::uint64_t size = byte(1) & kLengthBits;
    if (size == kLength16 || size == kLength64) {
        const size_t bytes = size == kLength16 ? 2 : 8;
        if (pending.size() < header + bytes) {
            return std::nullopt;
        }
        size = 0;
        for (size_t i = 0; i < bytes; ++i) {
            // Builds the length from its high byte down: 0x01 then 0x2c gives 1 * 256 + 44 = 300.
            size = size << 8 | byte(header + i);
        }
        header += bytes;
    }
    // The checks above ensure that pending holds at least header bytes, so the subtraction cannot
    // wrap, whereas header + size could for a huge 64-bit length.
    if (pending.size() - header < size) {
        return std::nullopt;
    }
    WholeFrame frame{opcode, final, pending.substr(header, size)};
    pending.erase(0, header + size);
    return frame;
}

}  // namespace

// On success the caller owns the open descriptor and ends it with CloseWebSocket; each failure
// path closes it here and puts the reason in why.
std::optional<WebSocket> ConnectWebSocket(int port, const std::string& path,
                                          std::chrono::milliseconds timeout, std::string& why) {
    WebSocket socket;
    socket.socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // When no socket could be made, connect is skipped and CloseWebSocket ignores the negative
    // descriptor.
    if (socket.socket < 0 ||
        connect(socket.socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        why = "cannot connect to 127.0.0.1:" + std::to_string(port);
        CloseWebSocket(socket);
        return std::nullopt;
    }
    // The key only proves that the server speaks the protocol; the
    // connection is the loopback's, to a browser this test started.
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                std::to_string(port) +
                                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Sec-WebSocket-Version: 13\r\n\r\n";
    // One deadline covers the whole reply, however many reads it takes to arrive.
    const auto deadline = Clock::now() + timeout;
    if (!SendAll(socket.socket, request)) {
        why = "cannot send the WebSocket handshake";
        CloseWebSocket(socket);
        return std::nullopt;
    }
    size_t end = std::string::npos;
    while ((end = socket.pending.find(kHeadersEnd)) == std::string::npos) {
        if (!ReadMore(socket, deadline)) {
            why = "no WebSocket handshake: " + socket.error;
            CloseWebSocket(socket);
            return std::nullopt;
        }
    }
    const std::string status = socket.pending.substr(0, socket.pending.find("\r\n"));
    // 101 is HTTP's status for switching protocols; with any other, no frames would follow.
    if (status.find(" 101 ") == std::string::npos) {
        why = "the server refused the WebSocket: " + status;
        CloseWebSocket(socket);
        return std::nullopt;
    }
    // Drops the headers and the 4 bytes of the blank line that ends them. What follows may already
    // be the first frame, read in the same chunk, and must stay.
    socket.pending.erase(0, end + 4);
    return socket;
}

bool SendText(WebSocket& socket, const std::string& text) { return SendFrame(socket, kText, text); }

// Joins the fragments of one message and returns it at the final frame. An empty message gives an
// empty string, while nullopt means failure, with the reason in error.
std::optional<std::string> ReadText(WebSocket& socket, Clock::time_point deadline) {
    std::string message;
    bool in_message = false;
    for (;;) {
        std::optional<WholeFrame> frame = TakeFrame(socket.pending);
        if (!frame) {
            if (!ReadMore(socket, deadline)) {
                return std::nullopt;
            }
            continue;
        }
        // Control frames may come between the fragments of a message, so they are handled before
        // the opcode check and leave message and in_message alone. A pong must carry the ping's
        // payload back.
        if (frame->opcode == kPing) {
            SendFrame(socket, kPong, frame->payload);
            continue;
        }
        if (frame->opcode == kPong) {
            continue;
        }
        if (frame->opcode == kClose) {
            socket.error = "the browser closed the WebSocket";
            return std::nullopt;
        }
        // The first frame must be text and later ones continuations: "Hel" as text without the
        // final bit, then "lo" as a final continuation, gives "Hello". A binary frame is refused.
        if (frame->opcode != (in_message ? kContinuation : kText)) {
            socket.error = "the browser sent a frame of opcode " + std::to_string(frame->opcode);
            return std::nullopt;
        }
        message += frame->payload;
        in_message = true;
        if (frame->final) {
            return message;
        }
    }
}

// Sends no close frame. Setting the descriptor to -1 makes a second call harmless, where closing
// the old number again could hit a descriptor opened since.
void CloseWebSocket(WebSocket& socket) {
    if (socket.socket >= 0) {
        close(socket.socket);
        socket.socket = -1;
    }
}

}  // namespace e2e
