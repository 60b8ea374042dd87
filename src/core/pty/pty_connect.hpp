#pragma once
// Setting up a terminal's own SSH connection. Terminals word their failures
// themselves ("connect error: ...", "auth error: ..."), unlike the connection
// manager.
#include <cstdint>
#include <memory>
#include <string>

#include "pty/pty_session.hpp"
#include "records/server_config.hpp"
#include "ssh/known_hosts.hpp"
#include "util/result.hpp"

namespace kovrane::pty {

// Connects, checks the host key against the shared store before any credential
// is sent, logs in, and starts the login shell on a `cols` x `rows`
// pseudo-terminal. The session is left in non-blocking mode. Blocks throughout.
Result<std::shared_ptr<PtySession>> connect_terminal(const records::ServerConfig& config, std::uint32_t cols,
                                                     std::uint32_t rows, ssh::KnownHosts& known_hosts);

}  // namespace kovrane::pty
