/*
 * Handles the exec_with_secrets command: it reads serverId, command, useSudo and a secret map from
 * the arguments, checks the secret names, and passes the command and its secrets to the shared
 * run-and-answer path on the server's connection.
 */
#include "handlers/secret_commands.hpp"

#include "bridge/args.hpp"
#include "records/secret_map.hpp"

namespace kovrane::bridge {
// Lets the argument reader parse a vector of named secrets through the secret-map reader, so
// with_args can take one as a typed argument.
template <>
inline Result<std::vector<records::NamedSecret>> read_value<std::vector<records::NamedSecret>>(const Json& value) {
    return records::read_secret_map(value);
}
}  // namespace kovrane::bridge

#include "bridge/handler_support.hpp"
#include "util/result.hpp"

namespace kovrane::handlers {

using bridge::run_and_answer;
using bridge::shell_run;
using bridge::with_args;

void exec_with_secrets(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string, bool, std::vector<records::NamedSecret>>(
        name, args, reply, {"serverId", "command", "useSudo", "secrets"},
        [&](const std::string& id, std::string command, bool use_sudo, std::vector<records::NamedSecret> secrets) {
            // Bad secret names answer the error at once, before any connection is used.
            if (auto checked = ssh::check_secret_names(secrets); !checked) {
                return reply(std::unexpected(checked.error()));
            }
            run_and_answer(state, id, shell_run(std::move(command), use_sudo, std::move(secrets)), std::move(reply));
        });
}

}  // namespace kovrane::handlers
