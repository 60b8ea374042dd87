#include "ssh/session.hpp"

#include <mutex>

#include "ssh/ssh_error.hpp"

namespace kovrane::ssh {

void ensure_library_initialised() {
    static std::once_flag once;
    std::call_once(once, [] { libssh2_init(0); });
}

std::string Session::last_error() const { return ssh::last_error(session_.get()); }

std::expected<std::unique_ptr<Session>, std::string> Session::start(Socket socket) {
    ensure_library_initialised();
    LIBSSH2_SESSION* raw = libssh2_session_init();
    if (!raw) {
        return std::unexpected("세션 생성 실패: " +
                               session_error(LIBSSH2_ERROR_ALLOC, "Unable to allocate a session"));
    }
    std::unique_ptr<Session> session(new Session(std::move(socket), raw));
    libssh2_session_set_blocking(raw, 1);
    if (libssh2_session_handshake(raw, session->fd()) != 0) {
        return std::unexpected("핸드셰이크 실패: " + session->last_error());
    }
    return session;
}

}  // namespace kovrane::ssh
