#pragma once
// TCP connection set-up for SSH sessions.
#include <cstdint>
#include <expected>
#include <string>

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

// Resolves host (first address only), connects within timeout_seconds, and
// prepares the socket for SSH (no Nagle delay, 30 s receive limit).
// Errors are complete Korean messages naming the failed step.
std::expected<Socket, std::string> open_tcp(const std::string& host, std::uint16_t port,
                                            std::uint32_t timeout_seconds);

}  // namespace kovrane::ssh
