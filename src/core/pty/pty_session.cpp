#include "pty/pty_session.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "ssh/ssh_error.hpp"
#include "util/result.hpp"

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

void PtySession::queue_write(std::string bytes, WriteDone done) {
    {
        std::lock_guard guard(alive_mutex_);
        if (alive_) {
            queued_.push_back(Write{std::move(bytes), 0, std::move(done)});
            done = nullptr;
        }
    }
    if (done) {
        done(std::unexpected("session closed"));
        return;
    }
    wake();
}

void PtySession::queue_resize(std::uint32_t cols, std::uint32_t rows) {
    {
        std::lock_guard guard(alive_mutex_);
        if (!alive_) return;
        queued_.push_back(Resize{cols, rows});
    }
    wake();
}

int PtySession::send_queued() {
    for (;;) {
        std::variant<Write, Resize>* next;
        {
            std::lock_guard guard(alive_mutex_);
            if (queued_.empty()) return 0;
            next = &queued_.front();  // only this thread removes entries; a deque keeps them in place
        }
        std::optional<Result<void>> finished;
        {
            std::lock_guard guard(channel_mutex_);
            if (!channel_) return 0;
            LIBSSH2_CHANNEL* channel = channel_->get();
            if (auto* resize = std::get_if<Resize>(next)) {
                // The same request again after "would block": libssh2 keeps its state.
                const int rc = libssh2_channel_request_pty_size_ex(channel, static_cast<int>(resize->cols),
                                                                   static_cast<int>(resize->rows), 0, 0);
                cut_short_ = rc == LIBSSH2_ERROR_EAGAIN;
                if (cut_short_) return libssh2_session_block_directions(session_->get());
            } else {
                auto& write = std::get<Write>(*next);
                // libssh2 would send into a channel the server has already ended (the
                // shell exited) and report success; the input would be lost unseen.
                if (write.sent == 0 && libssh2_channel_eof(channel) == 1) {
                    finished = std::unexpected("write: " + ssh::session_error(LIBSSH2_ERROR_CHANNEL_CLOSED,
                                                                              "The remote end has closed the channel"));
                }
                while (!finished && write.sent < write.bytes.size()) {
                    const ssize_t n = libssh2_channel_write_ex(channel, 0, write.bytes.data() + write.sent,
                                                               write.bytes.size() - write.sent);
                    if (n == LIBSSH2_ERROR_EAGAIN) {
                        cut_short_ = true;
                        return libssh2_session_block_directions(session_->get());
                    }
                    if (n < 0)
                        finished = std::unexpected("write: " + session_->last_error());
                    else if (n == 0)
                        finished = std::unexpected("write: failed to write whole buffer");
                    else
                        write.sent += static_cast<std::size_t>(n);
                }
                cut_short_ = false;
                if (!finished) finished.emplace();
            }
        }
        WriteDone done;
        {
            std::lock_guard guard(alive_mutex_);
            if (auto* write = std::get_if<Write>(&queued_.front())) done = std::move(write->done);
            queued_.pop_front();
        }
        if (done) done(std::move(*finished));
    }
}

void PtySession::drop_queued() {
    std::deque<std::variant<Write, Resize>> dropped;
    {
        std::lock_guard guard(alive_mutex_);
        dropped.swap(queued_);
    }
    for (auto& entry : dropped) {
        if (auto* write = std::get_if<Write>(&entry); write && write->done)
            write->done(std::unexpected("session closed"));
    }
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

void PtySession::wait(const Burst& last, int send_directions, std::chrono::milliseconds limit) {
    // A burst cut at the cap leaves data waiting: the next pass starts at once.
    if (!last.drained && last.bytes.size() > kBurstCap) return;
    pollfd watched[2] = {{wake_fd_, POLLIN, 0}, {session_->fd(), 0, 0}};
    nfds_t count = 1;
    // Only a drained channel waits on the socket. After end of file or an error
    // the socket may stay readable (or hung up) for good, and polling it would spin.
    const int directions = send_directions | (last.drained ? last.directions : 0);
    if (directions & LIBSSH2_SESSION_BLOCK_INBOUND) watched[1].events |= POLLIN;
    if (directions & LIBSSH2_SESSION_BLOCK_OUTBOUND) watched[1].events |= POLLOUT;
    if (watched[1].events != 0) count = 2;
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
    // A packet left half sent would make libssh2 refuse every other one.
    goodbye = goodbye && !cut_short_;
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
