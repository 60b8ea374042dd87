#pragma once
// One time limit for everything before a session is usable: TCP connect,
// handshake and login together end within the record's `timeout` seconds, so a
// server that accepts the connection and then stays silent cannot hold a thread.
#include <algorithm>
#include <chrono>
#include <cstdint>

#include <libssh2.h>

namespace kovrane::ssh {

inline constexpr char kTimedOut[] = "connection timed out";

class ConnectDeadline {
public:
    explicit ConnectDeadline(std::uint32_t timeout_seconds)
        : end_(std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds)) {}

    // Gives the session's next blocking call what is left of the limit; false
    // when nothing is left. libssh2 measures a call's limit from its start, so
    // arming before each call bounds the sum.
    bool arm(LIBSSH2_SESSION* session) const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        libssh2_session_set_timeout(session, std::max<long>(1, static_cast<long>(left.count())));
        return true;
    }

    // Whether the session's last call failed because the limit passed.
    static bool expired(LIBSSH2_SESSION* session) {
        return libssh2_session_last_errno(session) == LIBSSH2_ERROR_TIMEOUT;
    }

    // Back to no limit, as the session's later users expect.
    static void disarm(LIBSSH2_SESSION* session) { libssh2_session_set_timeout(session, 0); }

private:
    std::chrono::steady_clock::time_point end_;
};

}  // namespace kovrane::ssh
