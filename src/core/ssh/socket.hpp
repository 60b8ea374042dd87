#pragma once
// TCP connection set-up for SSH sessions.
#include <cstdint>
#include <string>

#include "util/result.hpp"

namespace kovrane::ssh {

// Owns one socket descriptor.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(other.release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket();

    int fd() const { return fd_; }
    int release();

private:
    int fd_ = -1;
};

// Which step of a TCP connect failed, and the system's text for it (empty for
// NoAddress), for callers that word their own messages.
struct TcpFailure {
    enum class Step { Resolve, NoAddress, Connect } step;
    std::string cause;
};

// Resolves host (first address only), connects within timeout_seconds, and
// prepares the socket for SSH (no Nagle delay, 30 s receive limit).
std::expected<Socket, TcpFailure> connect_tcp(const std::string& host, std::uint16_t port,
                                              std::uint32_t timeout_seconds);

// connect_tcp with the connection manager's messages: complete Korean texts
// naming the failed step.
Result<Socket> open_tcp(const std::string& host, std::uint16_t port, std::uint32_t timeout_seconds);

}  // namespace kovrane::ssh
