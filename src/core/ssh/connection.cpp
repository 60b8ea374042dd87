#include "ssh/connection.hpp"

#include "ssh/deadline.hpp"
#include "ssh/login.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

Result<SshConnection> connect(const records::ServerConfig& config, KnownHosts& known_hosts) {
    const ConnectDeadline deadline(config.timeout);
    const std::string timed_out = "연결 실패 (" + config.host + ":" + std::to_string(config.port) + "): " + kTimedOut;

    auto socket = open_tcp(config.host, config.port, config.timeout);
    if (!socket) return std::unexpected(socket.error());

    auto created = Session::create(std::move(*socket));
    if (!created) return std::unexpected("세션 생성 실패: " + created.error());
    std::shared_ptr<Session> session = std::move(*created);
    LIBSSH2_SESSION* raw = session->get();

    if (auto preferred = known_hosts.prefer_stored_key_types(raw, config.host, config.port); !preferred)
        return std::unexpected(preferred.error());
    if (!deadline.arm(raw)) return std::unexpected(timed_out);
    if (auto shaken = session->handshake(); !shaken) {
        if (ConnectDeadline::expired(raw)) return std::unexpected(timed_out);
        return std::unexpected("핸드셰이크 실패: " + shaken.error());
    }

    // Before any credential leaves this machine.
    if (auto trusted = known_hosts.verify(raw, config.host, config.port); !trusted)
        return std::unexpected(trusted.error());

    if (!deadline.arm(raw)) return std::unexpected(timed_out);
    if (auto authenticated = log_in(*session, config, {"비밀번호 인증 실패: ", "키 인증 실패: ", "인증 실패: "});
        !authenticated) {
        if (ConnectDeadline::expired(raw)) return std::unexpected(timed_out);
        return std::unexpected(authenticated.error());
    }
    if (!libssh2_userauth_authenticated(raw)) return std::unexpected("인증에 실패했습니다");
    ConnectDeadline::disarm(raw);

    // libssh2 sends the keepalives itself while it waits on the socket in blocking
    // mode. Configured once logged in: a keepalive due within a call's time limit
    // would keep libssh2 from ever checking that limit.
    libssh2_keepalive_config(raw, 1, config.keepalive);

    return SshConnection{config, std::move(session)};
}

}  // namespace kovrane::ssh
