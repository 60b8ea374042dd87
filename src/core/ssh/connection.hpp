#pragma once
// Turning a server record into an authenticated SSH session.
#include <memory>
#include <string>

#include "records/server_config.hpp"
#include "ssh/known_hosts.hpp"
#include "ssh/session.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

// A live, authenticated connection: the record it was made from and its session.
struct SshConnection {
    records::ServerConfig config;
    std::shared_ptr<Session> session;
};

// Resolves, connects, shakes hands, checks the host key against the store and
// logs in. Blocks the calling thread throughout; the error names the failed step.
Result<SshConnection> connect(const records::ServerConfig& config, KnownHosts& known_hosts);

}  // namespace kovrane::ssh
