/*
 * Authenticates a session with the method a server record holds: a password, a private-key file,
 * or the key first with the password as fallback. A failure returns the caller's prefix for that
 * method followed by the session's last library error.
 */
#include "ssh/login.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

namespace {

// Succeeds only when libssh2 returns 0; without a passphrase a null pointer is passed.
bool key_login(LIBSSH2_SESSION* session, const std::string& user, const std::string& path,
               const std::optional<std::string>& passphrase) {
    // No public-key file: libssh2 derives the public key from the private one.
    return libssh2_userauth_publickey_fromfile_ex(session, user.c_str(), static_cast<unsigned>(user.size()), nullptr,
                                                  path.c_str(), passphrase ? passphrase->c_str() : nullptr) == 0;
}

bool password_login(LIBSSH2_SESSION* session, const std::string& user, const std::string& password) {
    return libssh2_userauth_password_ex(session, user.c_str(), static_cast<unsigned>(user.size()), password.c_str(),
                                        static_cast<unsigned>(password.size()), nullptr) == 0;
}

}  // namespace

Result<void> log_in(Session& session, const records::ServerConfig& config, const LoginFailureTexts& texts) {
    LIBSSH2_SESSION* raw = session.get();
    const std::string& user = config.username;
    // The error is read when the login is refused, so the message carries whichever libssh2 error
    // came last.
    const auto refused = [&](std::string_view prefix) {
        return std::unexpected(std::string(prefix) + session.last_error());
    };
    // Any alternative other than password or key file takes the key-then-password branch, so it
    // must hold a path, a passphrase and a password.
    return std::visit(
        [&](const auto& method) -> Result<void> {
            using Method = std::decay_t<decltype(method)>;
            if constexpr (std::is_same_v<Method, records::PasswordAuth>) {
                if (!password_login(raw, user, method.password)) return refused(texts.password);
            } else if constexpr (std::is_same_v<Method, records::KeyFileAuth>) {
                if (!key_login(raw, user, method.path, method.passphrase)) return refused(texts.key);
            } else {
                // Key first; when it is refused its error is dropped and the password decides.
                if (!key_login(raw, user, method.path, method.passphrase) &&
                    !password_login(raw, user, method.password))
                    return refused(texts.key_then_password);
            }
            return {};
        },
        config.auth_method);
}

}  // namespace kovrane::ssh
