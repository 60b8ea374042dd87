#pragma once
// One channel of a session. Built only by its factories: on a session the
// connection's driver runs (non-blocking; the driver frees it in order), or on a
// terminal's own session (blocking while it is opened).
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
// with the refusal rule of Channel::open_session: `open` (a libssh2 call on the
// session that answers a handle, or null) is retried until it answers anything
// but "would block". Null with the session's error set when it fails.
Task<void*> open_in_turn(Io& io, void* (*open)(LIBSSH2_SESSION*), Clock::time_point deadline);

}  // namespace kovrane::ssh
