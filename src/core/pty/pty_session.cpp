#include "pty/pty_session.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "ssh/ssh_error.hpp"

namespace kovrane::pty {

namespace {

// A burst ends once it holds more than this; with chunks of at most
// kReadChunk bytes an event carries at most 73728 bytes.
constexpr std::size_t kBurstCap = 65536;
constexpr std::size_t kReadChunk = 8192;

// How long the goodbye to the server may take before the connection is simply
// dropped: it runs on the reader thread, but a dead server must not keep that
// thread (and the process's exit) waiting for TCP to give up.
constexpr long kGoodbyeLimitMs = 5000;

}  // namespace

PtySession::PtySession(ssh::Socket socket, std::unique_ptr<ssh::Session> session, ssh::Channel channel)
    : socket_(std::move(socket)),
      session_(std::move(session)),
      wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      channel_(std::move(channel)) {}

PtySession::~PtySession() {
    // A channel still open here was never said goodbye to; freeing it must not
    // wait for the server.
    if (channel_) ::shutdown(socket_.fd(), SHUT_RDWR);
    channel_.reset();
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

std::expected<void, std::string> PtySession::write(std::string_view bytes) {
    std::expected<void, std::string> outcome;
    {
        std::lock_guard guard(channel_mutex_);
        if (!channel_) return std::unexpected("session closed");
        // libssh2 would send into a channel the server has already ended (the
        // shell exited) and report success; the input would be lost unseen.
        if (libssh2_channel_eof(channel_->get()) == 1)
            return std::unexpected("write: " + ssh::session_error(LIBSSH2_ERROR_CHANNEL_CLOSED,
                                                                  "The remote end has closed the channel"));
        LIBSSH2_SESSION* session = session_->get();
        libssh2_session_set_blocking(session, 1);
        while (!bytes.empty()) {
            const ssize_t written = libssh2_channel_write_ex(channel_->get(), 0, bytes.data(), bytes.size());
            if (written == LIBSSH2_ERROR_EAGAIN) continue;
            if (written < 0) {
                outcome = std::unexpected("write: " + session_->last_error());
                break;
            }
            if (written == 0) {
                outcome = std::unexpected("write: failed to write whole buffer");
                break;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        libssh2_session_set_blocking(session, 0);
    }
    // While it waited to send, libssh2 may have taken the answer (an echo) off
    // the socket into its own queue, where the reader's poll cannot see it.
    wake();
    return outcome;
}

void PtySession::resize(std::uint32_t cols, std::uint32_t rows) {
    std::lock_guard guard(channel_mutex_);
    if (!channel_) return;
    // Blocking for the one small request: a half-sent request in non-blocking
    // mode would make the next, different send fail.
    libssh2_session_set_blocking(session_->get(), 1);
    libssh2_channel_request_pty_size_ex(channel_->get(), static_cast<int>(cols), static_cast<int>(rows), 0, 0);
    libssh2_session_set_blocking(session_->get(), 0);
}

void PtySession::close() {
    {
        std::lock_guard guard(alive_mutex_);
        alive_ = false;
    }
    wake();
}

void PtySession::abandon() {
    {
        std::lock_guard guard(alive_mutex_);
        alive_ = false;
        goodbye_ = false;
    }
    ::shutdown(socket_.fd(), SHUT_RDWR);
    wake();
}

PtySession::Burst PtySession::read_burst() {
    Burst burst;
    std::lock_guard guard(channel_mutex_);
    if (!channel_) return burst;
    while (burst.bytes.size() <= kBurstCap) {
        const std::size_t before = burst.bytes.size();
        burst.bytes.resize(before + kReadChunk);
        const ssize_t got = libssh2_channel_read_ex(channel_->get(), 0, burst.bytes.data() + before, kReadChunk);
        burst.bytes.resize(before + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got == LIBSSH2_ERROR_EAGAIN) {
            burst.drained = true;
            burst.directions = libssh2_session_block_directions(session_->get());
        }
        // End of file, "would block" and errors all end the burst; errors are
        // dropped and the next pass tries again.
        if (got <= 0) break;
    }
    return burst;
}

void PtySession::wait(const Burst& last, std::chrono::milliseconds limit) {
    // A burst cut at the cap leaves data waiting: the next pass starts at once.
    if (!last.drained && last.bytes.size() > kBurstCap) return;
    pollfd watched[2] = {{wake_fd_, POLLIN, 0}, {session_->fd(), 0, 0}};
    nfds_t count = 1;
    // Only a drained channel waits on the socket. After end of file or an error
    // the socket may stay readable (or hung up) for good, and polling it would spin.
    if (last.drained) {
        if (last.directions & LIBSSH2_SESSION_BLOCK_INBOUND) watched[1].events |= POLLIN;
        if (last.directions & LIBSSH2_SESSION_BLOCK_OUTBOUND) watched[1].events |= POLLOUT;
        if (watched[1].events != 0) count = 2;
    }
    int ready;
    do {
        ready = ::poll(watched, count, static_cast<int>(limit.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready > 0 && (watched[0].revents & POLLIN)) {
        std::uint64_t pokes = 0;
        [[maybe_unused]] const auto ignored = ::read(wake_fd_, &pokes, sizeof pokes);
    }
}

bool PtySession::deliver_if_alive(const std::function<void()>& deliver) {
    std::lock_guard guard(alive_mutex_);
    if (!alive_) return false;
    deliver();
    return true;
}

void PtySession::farewell() {
    bool goodbye;
    {
        std::lock_guard guard(alive_mutex_);
        goodbye = goodbye_;
    }
    std::lock_guard guard(channel_mutex_);
    if (!channel_) return;
    std::optional<ssh::Channel> channel;
    channel.swap(channel_);
    bool clean = false;
    if (goodbye) {
        LIBSSH2_SESSION* session = session_->get();
        libssh2_session_set_blocking(session, 1);
        libssh2_session_set_timeout(session, kGoodbyeLimitMs);
        // Errors of both steps are ignored: the connection goes either way.
        clean = libssh2_channel_close(channel->get()) == 0;
        libssh2_channel_wait_closed(channel->get());
    }
    // Without a completed close, freeing the channel would try the close again.
    if (!clean) ::shutdown(socket_.fd(), SHUT_RDWR);
    channel.reset();
}

void PtySession::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto ignored = ::write(wake_fd_, &one, sizeof one);
}

}  // namespace kovrane::pty
