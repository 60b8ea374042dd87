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
#include "ssh/secret_files.hpp"
#include "util/result.hpp"

namespace kovrane::handlers {

using bridge::run_and_answer;
using bridge::with_args;

namespace {

enum class As { LoginUser, Root };

// Who asks for the parse: the connection (its record, and itself as the key of
// per-connection samples).
struct Asker {
    const records::ServerConfig& config;
    std::shared_ptr<const void> connection;
};

// Runs `command` on the server's connection and answers what `parse` makes of
// its output; the exit status is not looked at.
template <class Parse>
void inspect_server(std::string_view name, const Json& args, AppState& state, Reply reply, std::string_view command,
                    As as, Parse parse) {
    with_args<std::string>(name, args, reply, {"serverId"}, [&](const std::string& id) {
        run_and_answer<Json>(
            state, id,
            [command, as, parse](ssh::Io& io, const records::ServerConfig& config) -> ssh::Task<Result<Json>> {
                auto result = co_await ssh::run_command(io, config, std::string(command), {}, as == As::Root);
                if (!result) co_return std::unexpected(result.error());
                co_return parse(Asker{config, io.driver().shared_from_this()}, result->stdout_text);
            },
            std::move(reply));
    });
}

template <auto Parser>
Json listing(const Asker&, const std::string& output) {
    return inspect::to_json_array(Parser(output));
}

}  // namespace

// The first snapshot of a connection carries the share since boot; every
// later one the share since the previous snapshot. The page's poll is a
// history sample too.
void get_server_status(std::string_view name, const Json& args, AppState& state, Reply reply) {
    inspect_server(name, args, state, std::move(reply), inspect::status_script(), As::LoginUser,
                   [&state](const Asker& asker, const std::string& output) {
                       inspect::ServerStatus status = inspect::live_status(asker.config.id, asker.connection, output);
                       if (state.history)
                           state.history->record_status(asker.config.id, status, output, true, asker.config.name);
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
