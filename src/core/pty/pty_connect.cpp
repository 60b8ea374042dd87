#include "pty/pty_connect.hpp"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "ssh/deadline.hpp"
#include "ssh/login.hpp"
#include "util/os_error.hpp"
#include "util/result.hpp"

namespace kovrane::pty {

namespace {

constexpr char kTerminalType[] = "xterm-256color";
// Only the character type: the server's own language for messages stays. C.UTF-8
// is the one UTF-8 locale that every current distribution has.
constexpr char kLocaleVariable[] = "LC_CTYPE";
constexpr char kUtf8Locale[] = "C.UTF-8";

std::string tcp_message(const ssh::TcpFailure& failure) {
    switch (failure.step) {
        case ssh::TcpFailure::Step::Resolve:
            return "DNS error: " + failure.cause;
        case ssh::TcpFailure::Step::NoAddress:
            return "host not found";
        case ssh::TcpFailure::Step::Connect:
            break;
    }
    return "connect error: " + failure.cause;
}

}  // namespace

Result<std::shared_ptr<PtySession>> connect_terminal(const records::ServerConfig& config, std::uint32_t cols,
                                                     std::uint32_t rows, ssh::KnownHosts& known_hosts) {
    const ssh::ConnectDeadline deadline(config.timeout);
    const std::string timed_out = std::string("connect error: ") + ssh::kTimedOut;
    auto socket = ssh::connect_tcp(config.host, config.port, config.timeout);
    if (!socket) return std::unexpected(tcp_message(socket.error()));

    // The SSH library works on a duplicate; the terminal keeps the first socket.
    ssh::Socket duplicate(::fcntl(socket->fd(), F_DUPFD_CLOEXEC, 0));
    if (duplicate.fd() < 0) return std::unexpected("clone error: " + os_error(errno));
    auto session = ssh::Session::create(std::move(duplicate));
    if (!session) return std::unexpected("session error: " + session.error());
    LIBSSH2_SESSION* raw = (*session)->get();
    if (auto preferred = known_hosts.prefer_stored_key_types(raw, config.host, config.port); !preferred)
        return std::unexpected(preferred.error());
    if (!deadline.arm(raw)) return std::unexpected(timed_out);
    if (auto shaken = (*session)->handshake(); !shaken) {
        if (ssh::ConnectDeadline::expired(raw)) return std::unexpected(timed_out);
        return std::unexpected("handshake error: " + shaken.error());
    }

    // Before any credential leaves this machine; the store is the one the
    // connection manager uses, so both trust and refuse the same keys.
    if (auto trusted = known_hosts.verify(raw, config.host, config.port); !trusted)
        return std::unexpected(trusted.error());

    if (!deadline.arm(raw)) return std::unexpected(timed_out);
    if (auto authenticated = ssh::log_in(**session, config, {"auth error: ", "key auth error: ", "auth error: "});
        !authenticated) {
        if (ssh::ConnectDeadline::expired(raw)) return std::unexpected(timed_out);
        return std::unexpected(authenticated.error());
    }
    if (!libssh2_userauth_authenticated(raw)) return std::unexpected("authentication failed");

    // The shell's start is still part of opening a terminal: the same limit holds.
    if (!deadline.arm(raw)) return std::unexpected(timed_out);
    auto opened = ssh::Channel::open_blocking(**session);
    if (!opened) return std::unexpected("channel error: " + opened.error());
    ssh::Channel channel = std::move(*opened);
    // A login shell in the POSIX locale takes the bytes of Korean keys for
    // editing keys. Servers that refuse the request keep their own locale.
    libssh2_channel_setenv_ex(channel.get(), kLocaleVariable, sizeof kLocaleVariable - 1, kUtf8Locale,
                              sizeof kUtf8Locale - 1);
    if (libssh2_channel_request_pty_ex(channel.get(), kTerminalType, sizeof kTerminalType - 1, nullptr, 0,
                                       static_cast<int>(cols), static_cast<int>(rows), 0, 0) != 0)
        return std::unexpected("pty error: " + (*session)->last_error());
    if (libssh2_channel_shell(channel.get()) != 0) return std::unexpected("shell error: " + (*session)->last_error());
    ssh::ConnectDeadline::disarm(raw);
    // Only now: a keepalive due within a call's time limit keeps libssh2 from checking that limit.
    libssh2_keepalive_config(raw, 1, config.keepalive);

    libssh2_session_set_blocking(raw, 0);
    return std::make_shared<PtySession>(std::move(*socket), std::move(*session), std::move(channel));
}

}  // namespace kovrane::pty
