#pragma once
// The server record the UI sends with connect/test/terminal commands.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "util/json.hpp"
#include "util/result.hpp"

namespace kovrane::records {

struct PasswordAuth {
    std::string password;
};
struct KeyFileAuth {
    std::string path;
    std::optional<std::string> passphrase;
};
struct BothAuth {
    std::string password;
    std::string path;
    std::optional<std::string> passphrase;
};
// Declaration order matters: it is the order listed in unknown-variant messages.
using AuthMethod = std::variant<PasswordAuth, KeyFileAuth, BothAuth>;

struct SudoSame {};
struct SudoPassword {
    std::string password;
};
struct SuRoot {
    std::string password;
};
struct RootDirect {
    std::string password;
};
struct NoRoot {};
using RootMethod = std::variant<SudoSame, SudoPassword, SuRoot, RootDirect, NoRoot>;

struct ServerConfig {
    std::string id;
    std::string name;
    std::string host;
    std::uint16_t port = 22;
    std::string username;
    AuthMethod auth_method;
    RootMethod root_method;
    std::optional<std::string> group;
    std::vector<std::string> tags;
    std::optional<std::string> color;
    std::optional<std::string> default_path;
    std::optional<std::string> jump_host;
    std::uint32_t timeout = 0;    // seconds, TCP connect limit
    std::uint32_t keepalive = 0;  // seconds, 0 = off
};

// All or nothing: the first error decides the message (reader texts such as
// "missing field `tags`" or "unknown variant `password`, expected one of ...").
Result<ServerConfig> read_server_config(const Json& value);

}  // namespace kovrane::records
