#include "ssh/session.hpp"

#include <mutex>

#include "ssh/ssh_error.hpp"

namespace kovrane::ssh {

void ensure_library_initialised() {
    static std::once_flag once;
    std::call_once(once, [] { libssh2_init(0); });
}

std::string Session::last_error() const { return ssh::last_error(session_.get()); }

std::expected<std::unique_ptr<Session>, std::string> Session::create(Socket socket) {
    ensure_library_initialised();
    LIBSSH2_SESSION* raw = libssh2_session_init();
    if (!raw) return std::unexpected(session_error(LIBSSH2_ERROR_ALLOC, "Unable to allocate a session"));
    libssh2_session_set_blocking(raw, 1);
    return std::unique_ptr<Session>(new Session(std::move(socket), raw));
}

std::expected<void, std::string> Session::handshake() {
    if (libssh2_session_handshake(session_.get(), fd()) != 0) return std::unexpected(last_error());
    return {};
}

}  // namespace kovrane::ssh
