#include "handlers/inspection_commands.hpp"

#include "bridge/handler_support.hpp"
#include "history/history.hpp"
#include "inspect/disk_parser.hpp"
#include "inspect/fixed_commands.hpp"
#include "inspect/live_status.hpp"
#include "inspect/port_parser.hpp"
#include "inspect/process_parser.hpp"
#include "inspect/service_parser.hpp"
#include "inspect/status_parser.hpp"
#include "ssh/exec.hpp"
#include "util/result.hpp"

namespace kovrane::handlers {

using bridge::Answer;
using bridge::with_args;
using ssh::SshConnection;

namespace {

enum class As { LoginUser, Root };

// Runs `command` on the server's own queue and answers what `parse` makes of
// its output; the exit status is not looked at.
template <class Parse>
void inspect_server(std::string_view name, const Json& args, AppState& state, Reply reply, std::string_view command,
                    As as, Parse parse) {
    with_args<std::string>(name, args, reply, {"serverId"}, [&](const std::string& id) {
        state.ssh.with_connection<Json>(
            id,
            [command, as, parse](SshConnection& connection) -> Result<Json> {
                auto result =
                    as == As::Root ? ssh::exec_sudo(connection, command) : ssh::exec(*connection.session, command);
                if (!result) return std::unexpected(result.error());
                return parse(connection, result->stdout_text);
            },
            [reply = std::move(reply)](Result<Json> answer) { reply(std::move(answer)); });
    });
}

template <auto Parser>
Json listing(const SshConnection&, const std::string& output) {
    return inspect::to_json_array(Parser(output));
}

}  // namespace

// The first snapshot of a connection carries the share since boot; every
// later one the share since the previous snapshot. The page's poll is a
// history sample too.
void get_server_status(std::string_view name, const Json& args, AppState& state, Reply reply) {
    inspect_server(name, args, state, std::move(reply), inspect::status_script(), As::LoginUser,
                   [&state](const SshConnection& connection, const std::string& output) {
                       inspect::ServerStatus status = inspect::live_status(connection, output);
                       if (state.history)
                           state.history->record_status(connection.config.id, status, output, true,
                                                        connection.config.name);
                       return inspect::to_json(status);
                   });
}

void get_processes(std::string_view name, const Json& args, AppState& state, Reply reply) {
    inspect_server(name, args, state, std::move(reply), inspect::kProcessesCommand, As::LoginUser,
                   listing<inspect::parse_processes>);
}

void get_services(std::string_view name, const Json& args, AppState& state, Reply reply) {
    inspect_server(name, args, state, std::move(reply), inspect::kServicesCommand, As::LoginUser,
                   listing<inspect::parse_services>);
}

void get_disks(std::string_view name, const Json& args, AppState& state, Reply reply) {
    inspect_server(name, args, state, std::move(reply), inspect::kDisksCommand, As::LoginUser,
                   listing<inspect::parse_disks>);
}

// As root, so that sockets of every user show their owning process.
void get_ports(std::string_view name, const Json& args, AppState& state, Reply reply) {
    inspect_server(name, args, state, std::move(reply), inspect::kPortsCommand, As::Root,
                   listing<inspect::parse_ports>);
}

}  // namespace kovrane::handlers
