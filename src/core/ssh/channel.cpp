#include "ssh/channel.hpp"

namespace kovrane::ssh {

Task<Result<Channel>> Channel::open_session(Io& io, Clock::time_point deadline) {
    LIBSSH2_SESSION* raw = io.raw();
    LIBSSH2_CHANNEL* opened = co_await open_in_turn(io, [raw] { return libssh2_channel_open_session(raw); }, deadline);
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
