#include "handlers/secret_commands.hpp"

#include "bridge/args.hpp"
#include "records/secret_map.hpp"

namespace kovrane::bridge {
template <>
inline Result<std::vector<records::NamedSecret>> read_value<std::vector<records::NamedSecret>>(const Json& value) {
    return records::read_secret_map(value);
}
}  // namespace kovrane::bridge

#include "bridge/handler_support.hpp"
#include "ssh/secret_files.hpp"
#include "util/result.hpp"

namespace kovrane::handlers {

using bridge::to_answer;
using bridge::with_args;

void exec_with_secrets(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string, bool, std::vector<records::NamedSecret>>(
        name, args, reply, {"serverId", "command", "useSudo", "secrets"},
        [&](const std::string& id, std::string command, bool use_sudo, std::vector<records::NamedSecret> secrets) {
            if (auto checked = ssh::check_secret_names(secrets); !checked) {
                return reply(std::unexpected(checked.error()));
            }
            state.ssh.with_connection<records::CommandResult>(
                id,
                [command = std::move(command), secrets = std::move(secrets), use_sudo](ssh::SshConnection& connection) {
                    return ssh::exec_with_secret_files(connection, command, secrets, use_sudo);
                },
                [reply = std::move(reply)](Result<records::CommandResult> result) {
                    reply(to_answer(std::move(result)));
                });
        });
}

}  // namespace kovrane::handlers
