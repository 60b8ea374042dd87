/*
 * Connects over TCP to the first address a host name resolves to, waiting at most a given number
 * of seconds, and hands the descriptor back as a blocking socket set up for SSH. The Socket type
 * owns that descriptor and closes it when destroyed unless release() has handed it on. connect_tcp
 * reports which step failed as a TcpFailure. open_tcp turns that failure into the connection
 * manager's messages.
 */
#include "ssh/socket.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>

#include "ssh/ssh_error.hpp"
#include "util/os_error.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

// Self-assignment is skipped. Otherwise the held descriptor is closed before taking the other's,
// and release() leaves the other at -1, so only one object ever closes it.
Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

Socket::~Socket() {
    if (fd_ >= 0) ::close(fd_);
}

// After this the caller owns the descriptor, and the destructor sees -1 and closes nothing.
int Socket::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

namespace {

struct AddrInfoFree {
    void operator()(addrinfo* info) const { freeaddrinfo(info); }
};

// Waits for a non-blocking connect to finish; returns 0 or an errno value.
int finish_connect(int fd, std::uint32_t timeout_seconds) {
    // poll takes an int count of milliseconds, so the limit is computed in 64 bits and clamped:
    // 3,000,000 seconds is 3,000,000,000 ms, above INT_MAX, and becomes INT_MAX.
    const long long limit_ms = static_cast<long long>(timeout_seconds) * 1000;
    pollfd waiting{fd, POLLOUT, 0};
    int ready;
    do {
        // An interrupting signal restarts the wait with the full limit, not the time that remains.
        ready = ::poll(&waiting, 1, static_cast<int>(std::min<long long>(limit_ms, INT_MAX)));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return errno;
    if (ready == 0) return ETIMEDOUT;
    int error = 0;
    socklen_t length = sizeof error;
    // Writability only says the attempt ended; SO_ERROR holds its outcome, 0 for a completed
    // connect or an errno value such as ECONNREFUSED.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0) return errno;
    return error;
}

}  // namespace

std::expected<Socket, TcpFailure> connect_tcp(const std::string& host, std::uint16_t port,
                                              std::uint32_t timeout_seconds) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    // Owned at once so the list is freed on every return below.
    std::unique_ptr<addrinfo, AddrInfoFree> addresses(found);
    if (rc != 0) {
        // EAI_SYSTEM puts the cause in errno; every other code has its own text from gai_strerror.
        return std::unexpected(
            TcpFailure{TcpFailure::Step::Resolve, rc == EAI_SYSTEM ? os_error(errno) : ::gai_strerror(rc)});
    }
    if (!addresses) return std::unexpected(TcpFailure{TcpFailure::Step::NoAddress, {}});

    const auto failed = [](std::string cause) {
        return std::unexpected(TcpFailure{TcpFailure::Step::Connect, std::move(cause)});
    };
    // A zero limit is refused rather than read as "wait forever".
    if (timeout_seconds == 0) return failed("cannot set a 0 duration timeout");

    // Only the first address is tried, by design: the operator's host text names one server.
    const addrinfo& first = *addresses;
    // Non-blocking so that the connect can be bounded by poll, and close-on-exec so started
    // programs do not inherit the descriptor.
    Socket socket(::socket(first.ai_family, first.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, first.ai_protocol));
    if (socket.fd() < 0) return failed(os_error(errno));
    if (::connect(socket.fd(), first.ai_addr, first.ai_addrlen) < 0) {
        // EINPROGRESS is the usual answer of a non-blocking connect; any other errno is an
        // immediate failure.
        if (errno != EINPROGRESS) return failed(os_error(errno));
        const int error = finish_connect(socket.fd(), timeout_seconds);
        if (error == ETIMEDOUT) return failed("connection timed out");
        if (error != 0) return failed(os_error(error));
    }
    // Only the connect needed the non-blocking flag; the socket is returned in blocking mode.
    const int flags = ::fcntl(socket.fd(), F_GETFL);
    ::fcntl(socket.fd(), F_SETFL, flags & ~O_NONBLOCK);

    // libssh2 sends EOF, CLOSE and the next channel-open as small separate segments;
    // with Nagle each command would wait for the server's delayed acknowledgement.
    const int on = 1;
    ::setsockopt(socket.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A blocking receive that gets nothing for 30 seconds fails instead of waiting on.
    const timeval receive_limit{30, 0};
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &receive_limit, sizeof receive_limit);
    return socket;
}

Result<Socket> open_tcp(const std::string& host, std::uint16_t port, std::uint32_t timeout_seconds) {
    auto socket = connect_tcp(host, port, timeout_seconds);
    if (socket) return std::move(*socket);
    const TcpFailure& failure = socket.error();
    // Resolve messages carry the host and cause, NoAddress messages only the host, and Connect
    // falls through to the message naming host:port.
    switch (failure.step) {
        case TcpFailure::Step::Resolve:
            return std::unexpected("호스트 확인 실패 (" + host + "): " + failure.cause);
        case TcpFailure::Step::NoAddress:
            return std::unexpected("호스트를 찾을 수 없습니다: " + host);
        case TcpFailure::Step::Connect:
            break;
    }
    return std::unexpected("연결 실패 (" + host + ":" + std::to_string(port) + "): " + failure.cause);
}

}  // namespace kovrane::ssh
