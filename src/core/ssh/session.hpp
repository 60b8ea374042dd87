#pragma once
// One libssh2 session together with the TCP socket it runs on.
#include <memory>
#include <string>

#include <libssh2.h>

#include "ssh/socket.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

// Process-wide libssh2 initialisation; safe to call from any thread, runs once.
void ensure_library_initialised();

class Session {
public:
    // Creates a session on a connected socket, and runs the handshake; callers
    // word their own messages around the bare library error ("[Session(-n)] ...").
    static Result<std::unique_ptr<Session>> create(Socket socket);
    Result<void> handshake();

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    // Frees the session without a disconnect message, then closes the socket.
    ~Session() = default;

    LIBSSH2_SESSION* get() const { return session_.get(); }
    int fd() const { return socket_.fd(); }
    std::string last_error() const;

private:
    struct Free {
        void operator()(LIBSSH2_SESSION* session) const { libssh2_session_free(session); }
    };
    Session(Socket socket, LIBSSH2_SESSION* session) : socket_(std::move(socket)), session_(session) {}

    Socket socket_;  // declared first: closed after the session is freed
    std::unique_ptr<LIBSSH2_SESSION, Free> session_;
};

}  // namespace kovrane::ssh
