#include "ssh/session.hpp"

#include <mutex>

#include "ssh/ssh_error.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

namespace {

constexpr char kCipherPreference[] =
    "aes128-gcm@openssh.com,aes256-gcm@openssh.com,aes128-ctr,aes192-ctr,aes256-ctr,chacha20-poly1305@openssh.com,"
    "aes256-cbc,aes192-cbc,aes128-cbc";

}  // namespace

void ensure_library_initialised() {
    static std::once_flag once;
    std::call_once(once, [] { libssh2_init(0); });
}

std::string Session::last_error() const { return ssh::last_error(session_.get()); }

Result<std::unique_ptr<Session>> Session::create(Socket socket) {
    ensure_library_initialised();
    LIBSSH2_SESSION* raw = libssh2_session_init();
    if (!raw) return std::unexpected(session_error(LIBSSH2_ERROR_ALLOC, "Unable to allocate a session"));
    libssh2_session_set_blocking(raw, 1);
    // libssh2 prefers chacha20-poly1305, which it computes in its own portable
    // code; AES through OpenSSL uses the processor's AES instructions and moves
    // bulk data (SFTP, large outputs) several times faster.
    for (int direction : {LIBSSH2_METHOD_CRYPT_CS, LIBSSH2_METHOD_CRYPT_SC})
        libssh2_session_method_pref(raw, direction, kCipherPreference);
    return std::unique_ptr<Session>(new Session(std::move(socket), raw));
}

Result<void> Session::handshake() {
    if (libssh2_session_handshake(session_.get(), fd()) != 0) return std::unexpected(last_error());
    return {};
}

}  // namespace kovrane::ssh
