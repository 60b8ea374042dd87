#pragma once
// One interactive terminal: its own SSH connection, a channel with a
// pseudo-terminal running the login shell, and what its reader thread needs.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ssh/channel.hpp"
#include "ssh/session.hpp"
#include "ssh/socket.hpp"
#include "util/result.hpp"

namespace kovrane::pty {

class PtySession {
public:
    // `socket` is the TCP connection; `session` runs on a duplicate of it and is
    // in non-blocking mode; `channel` has the shell running.
    PtySession(ssh::Socket socket, std::unique_ptr<ssh::Session> session, ssh::Channel channel);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Input and size changes go to the server from the session's own thread (the
    // reader's), in the order they were queued, without ever blocking the
    // caller: a program that does not read its input holds up only its own
    // terminal. `done` runs on that thread once the bytes are sent, or with
    // "session closed" or "write: {e}".
    using WriteDone = std::function<void(Result<void>)>;
    void queue_write(std::string bytes, WriteDone done);

    // Best effort: a failure changes nothing and is not reported.
    void queue_resize(std::uint32_t cols, std::uint32_t rows);

    // Marks the session closed and wakes its reader, which then says goodbye to
    // the server on its own thread; never waits on the network.
    void close();

    // For process exit: like close(), and the reader leaves without a goodbye;
    // anything already talking to the server fails at once.
    void abandon();

    // --- for the session's own thread only ---

    // Sends what the server takes now of the queued input and size changes.
    // Returns the directions libssh2 waits in while something is still queued
    // (LIBSSH2_SESSION_BLOCK_*), or 0 when the queue is empty.
    int send_queued();

    // Answers every queued write with "session closed", once the session is.
    void drop_queued();

    // Whatever can be read now without waiting, up to the burst cap.
    struct Burst {
        std::string bytes;
        bool drained = false;  // the server had nothing more: wait for the socket
        int directions = 0;    // which way libssh2 was blocked, when drained
    };
    Burst read_burst();

    // Waits up to `limit` for the socket (when the last burst drained it, or
    // queued input waits in `send_directions`), new input, or close();
    // otherwise just up to `limit` or close().
    void wait(const Burst& last, int send_directions, std::chrono::milliseconds limit);

    // Runs `deliver` unless the session is closed; close() waits for a running
    // delivery, so nothing is delivered once close() has returned.
    bool deliver_if_alive(const std::function<void()>& deliver);

    // The closing steps: takes the channel out and closes it on the server.
    void farewell();

private:
    void wake();

    ssh::Socket socket_;                     // the TCP connection itself
    std::unique_ptr<ssh::Session> session_;  // works on a duplicate of socket_
    int wake_fd_ = -1;                       // eventfd: close, abandon and writes poke the reader

    std::mutex channel_mutex_;  // every libssh2 call on this session happens under it
    std::optional<ssh::Channel> channel_;

    struct Write {
        std::string bytes;
        std::size_t sent = 0;
        WriteDone done;
    };
    struct Resize {
        std::uint32_t cols, rows;
    };

    std::mutex alive_mutex_;  // also guards queued_: nothing is queued once the session is closed
    bool alive_ = true;
    bool goodbye_ = true;  // false after abandon(): no closing handshake with the server
    std::deque<std::variant<Write, Resize>> queued_;
    bool cut_short_ = false;  // a send may be left half done: no closing handshake either
};

}  // namespace kovrane::pty
