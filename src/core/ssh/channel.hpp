#pragma once
// One channel of a session. Built only by its factories: on a session the
// connection's driver runs (non-blocking; the driver frees it in order), or on a
// terminal's own session (blocking while it is opened).
#include <algorithm>
#include <memory>
#include <utility>

#include <libssh2.h>

#include "ssh/driver.hpp"
#include "ssh/session.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

class Channel {
public:
    // A session channel on a driven connection. Waits for the turn to open;
    // when the server refuses while other channels of the connection are open,
    // waits for one of them to close and asks again instead of failing. The
    // error is the library's ("[Session(-n)] ..."). `deadline` bounds each wait.
    static Task<Result<Channel>> open_session(Io& io, Clock::time_point deadline);
    // A session channel on a session in blocking mode (a terminal's own).
    static Result<Channel> open_blocking(Session& session);

    Channel(Channel&& other) noexcept
        : channel_(std::exchange(other.channel_, nullptr)), driver_(std::exchange(other.driver_, nullptr)) {}
    Channel& operator=(Channel&& other) noexcept;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel() { release(); }

    LIBSSH2_CHANNEL* get() const { return channel_; }

    // Sends end of input and close, waits for the server's close (errors of
    // both are ignored, as the execution path always has).
    Task<void> close(Io& io, Clock::time_point deadline);

private:
    Channel(LIBSSH2_CHANNEL* channel, SessionDriver* driver) : channel_(channel), driver_(driver) {}
    void release();

    LIBSSH2_CHANNEL* channel_ = nullptr;
    // Null for a blocking session's channel. The driver outlives every job, and
    // so every channel opened in one.
    SessionDriver* driver_ = nullptr;
};

// Opens what needs the session's opening turn (a channel, an SFTP subsystem)
// with the refusal rule of Channel::open_session: `open` is retried until it
// answers anything but "would block".
template <class Open>
Task<decltype(std::declval<Open>()())> open_in_turn(Io& io, Open open, Clock::time_point deadline);

template <class Open>
Task<decltype(std::declval<Open>()())> open_in_turn(Io& io, Open open, Clock::time_point deadline) {
    SessionDriver& driver = io.driver();
    for (;;) {
        co_await driver.take_opening_turn(io);
        const std::size_t open_before = driver.open_channels();
        const std::size_t closed_before = driver.channels_closed();
        auto opened = co_await io.retry_ptr(open, deadline);
        driver.give_opening_turn();
        if (opened) {
            driver.channel_opened();
            co_return opened;
        }
        // A refusal while other channels were open (the server may have seen one
        // that has closed since) means the server allows no more than were open
        // then (its MaxSessions): wait for one of ours to close and ask again.
        const bool others_were_open = open_before > 0 || driver.channels_closed() != closed_before;
        if (libssh2_session_last_errno(io.raw()) != LIBSSH2_ERROR_CHANNEL_FAILURE || !others_were_open)
            co_return opened;
        const std::size_t allowed = std::max<std::size_t>(1, open_before);
        driver.server_refused_at(allowed);
        co_await io.until([&driver, allowed] { return driver.open_channels() < allowed; });
    }
}

}  // namespace kovrane::ssh
