#include "ssh/channel.hpp"

#include <algorithm>

namespace kovrane::ssh {

namespace {

// How long a refused channel waits before it asks again when none of the
// connection's other channels is open: the server may still hold a channel we
// have closed (sshd lets go of a session only once its process is reaped).
constexpr std::chrono::milliseconds kRefusedPause{100};
// How often it asks so before the refusal stands.
constexpr int kRefusedTries = 50;

}  // namespace

Task<void*> open_in_turn(Io& io, void* (*open)(LIBSSH2_SESSION*), Clock::time_point deadline) {
    SessionDriver& driver = io.driver();
    int lone_refusals = 0;
    for (;;) {
        co_await driver.take_opening_turn(io);
        const std::size_t open_before = driver.open_channels();
        void* opened = co_await io.retry_ptr([open, &io] { return open(io.raw()); }, deadline);
        driver.give_opening_turn();
        if (opened) {
            driver.channel_opened();
            co_return opened;
        }
        if (libssh2_session_last_errno(io.raw()) != LIBSSH2_ERROR_CHANNEL_FAILURE) co_return nullptr;
        // Refused while other channels were open: the server allows no more than
        // were open then (its MaxSessions). Wait for one of ours to close, then ask again.
        if (open_before > 0 || driver.open_channels() > 0) {
            const std::size_t allowed = std::max<std::size_t>(1, open_before);
            driver.server_refused_at(allowed);
            co_await io.until([&driver, allowed] { return driver.open_channels() < allowed; });
            continue;
        }
        // Refused with nothing else open: a channel closed a moment ago may still
        // count on the server; a server that refuses every channel keeps refusing.
        if (driver.channels_closed() == 0 || ++lone_refusals > kRefusedTries) co_return nullptr;
        driver.server_refused_at(1);
        co_await io.pause(kRefusedPause);
    }
}

Task<Result<Channel>> Channel::open_session(Io& io, Clock::time_point deadline) {
    auto* opened = static_cast<LIBSSH2_CHANNEL*>(co_await open_in_turn(
        io, [](LIBSSH2_SESSION* raw) -> void* { return libssh2_channel_open_session(raw); }, deadline));
    if (!opened) co_return std::unexpected(io.session().last_error());
    co_return Channel(opened, &io.driver());
}

Result<Channel> Channel::open_blocking(Session& session) {
    LIBSSH2_CHANNEL* opened = libssh2_channel_open_session(session.get());
    if (!opened) return std::unexpected(session.last_error());
    return Channel(opened, nullptr);
}

Channel& Channel::operator=(Channel&& other) noexcept {
    if (this != &other) {
        release();
        channel_ = std::exchange(other.channel_, nullptr);
        driver_ = std::exchange(other.driver_, nullptr);
    }
    return *this;
}

Task<void> Channel::close(Io& io, Clock::time_point deadline) {
    LIBSSH2_CHANNEL* channel = channel_;
    co_await io.retry([channel] { return libssh2_channel_close(channel); }, deadline);
    co_await io.retry([channel] { return libssh2_channel_wait_closed(channel); }, deadline);
}

void Channel::release() {
    if (!channel_) return;
    LIBSSH2_CHANNEL* channel = std::exchange(channel_, nullptr);
    if (driver_) {
        driver_->reap([channel] { return libssh2_channel_free(channel); }, true);
    } else {
        libssh2_channel_free(channel);
    }
}

}  // namespace kovrane::ssh
