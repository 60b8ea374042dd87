#include "ssh/connection.hpp"

#include <cstring>

namespace kovrane::ssh {

namespace {

const char* passphrase_or_null(const std::optional<std::string>& passphrase) {
    return passphrase ? passphrase->c_str() : nullptr;
}

bool key_login(LIBSSH2_SESSION* session, const std::string& user, const std::string& path,
               const std::optional<std::string>& passphrase) {
    // No public-key file: libssh2 derives the public key from the private one.
    return libssh2_userauth_publickey_fromfile_ex(session, user.c_str(), static_cast<unsigned>(user.size()),
                                                  nullptr, path.c_str(), passphrase_or_null(passphrase)) == 0;
}

bool password_login(LIBSSH2_SESSION* session, const std::string& user, const std::string& password) {
    return libssh2_userauth_password_ex(session, user.c_str(), static_cast<unsigned>(user.size()),
                                        password.c_str(), static_cast<unsigned>(password.size()), nullptr) == 0;
}

std::expected<void, std::string> authenticate(Session& session, const ServerConfig& config) {
    LIBSSH2_SESSION* raw = session.get();
    const std::string& user = config.username;
    return std::visit(
        [&](const auto& method) -> std::expected<void, std::string> {
            using Method = std::decay_t<decltype(method)>;
            if constexpr (std::is_same_v<Method, PasswordAuth>) {
                if (!password_login(raw, user, method.password))
                    return std::unexpected("비밀번호 인증 실패: " + session.last_error());
            } else if constexpr (std::is_same_v<Method, KeyFileAuth>) {
                if (!key_login(raw, user, method.path, method.passphrase))
                    return std::unexpected("키 인증 실패: " + session.last_error());
            } else {
                // Key first; when it is refused its error is dropped and the password decides.
                if (!key_login(raw, user, method.path, method.passphrase) &&
                    !password_login(raw, user, method.password))
                    return std::unexpected("인증 실패: " + session.last_error());
            }
            return {};
        },
        config.auth_method);
}

}  // namespace

std::expected<SshConnection, std::string> connect(const ServerConfig& config, KnownHosts& known_hosts) {
    auto socket = open_tcp(config.host, config.port, config.timeout);
    if (!socket) return std::unexpected(socket.error());

    auto started = Session::start(std::move(*socket));
    if (!started) return std::unexpected(started.error());
    std::shared_ptr<Session> session = std::move(*started);

    // libssh2 sends the keepalives itself while it waits on the socket in blocking mode.
    libssh2_keepalive_config(session->get(), 1, config.keepalive);

    // Before any credential leaves this machine.
    if (auto trusted = known_hosts.verify(session->get(), config.host, config.port); !trusted)
        return std::unexpected(trusted.error());

    if (auto authenticated = authenticate(*session, config); !authenticated)
        return std::unexpected(authenticated.error());
    if (!libssh2_userauth_authenticated(session->get())) return std::unexpected("인증에 실패했습니다");

    return SshConnection{config, std::move(session)};
}

}  // namespace kovrane::ssh
