#pragma once
// Logging in on a session as a server record says, shared by the connection
// manager's connections and the terminals, which word their failures differently.
#include <string>
#include <string_view>

#include "records/server_config.hpp"
#include "ssh/session.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

// Prefixes put before the library error of a refused login.
struct LoginFailureTexts {
    std::string_view password;
    std::string_view key;
    std::string_view key_then_password;
};

Result<void> log_in(Session& session, const records::ServerConfig& config, const LoginFailureTexts& texts);

}  // namespace kovrane::ssh
