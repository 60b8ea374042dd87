#include "ssh/connection.hpp"

#include "ssh/login.hpp"

namespace kovrane::ssh {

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

    if (auto authenticated = log_in(*session, config, {"비밀번호 인증 실패: ", "키 인증 실패: ", "인증 실패: "});
        !authenticated)
        return std::unexpected(authenticated.error());
    if (!libssh2_userauth_authenticated(session->get())) return std::unexpected("인증에 실패했습니다");

    return SshConnection{config, std::move(session)};
}

}  // namespace kovrane::ssh
