/*
 * Handlers for the administrative commands on a connected server. Each reads its arguments with
 * with_args and builds its shell text through the admin checks. A failed check is answered at once
 * without touching the server. Otherwise the text is queued on the server's connection, and the
 * answer comes back through the reply. Package installation takes two queued runs: detection
 * first, then the install command chosen from its output.
 */
#include "handlers/admin_commands.hpp"

#include "bridge/handler_support.hpp"
#include "handlers/admin_texts.hpp"
#include "util/result.hpp"

namespace kovrane::handlers {

using bridge::run_and_answer;
using bridge::shell_run;
using bridge::with_args;

namespace {

// Queues one run on the server's connection and hands its result to `done`.
void run(AppState& state, const std::string& id, std::string command, bool as_root,
         std::function<void(Result<ssh::CommandResult>)> done) {
    // Unlike run_and_answer, this hands the raw command result to `done`, so the caller can read
    // its output before deciding what to answer.
    state.ssh.with_connection<ssh::CommandResult>(id, ssh::JobKind::Command, shell_run(std::move(command), as_root),
                                                  std::move(done));
}

// Every change to a service, process or package runs with root rights.
void run_as_root(AppState& state, const std::string& id, std::string command, Reply reply) {
    run_and_answer(state, id, shell_run(std::move(command), true), std::move(reply));
}

}  // namespace

void service_action(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string, std::string>(
        name, args, reply, {"serverId", "serviceName", "action"},
        [&](const std::string& id, const std::string& service, const std::string& action) {
            auto command = admin::service_action_command(service, action);
            // A rejected service name or action answers the check's message and queues nothing.
            if (!command) return reply(std::unexpected(command.error()));
            run_as_root(state, id, std::move(*command), std::move(reply));
        });
}

void kill_process(std::string_view name, const Json& args, AppState& state, Reply reply) {
    // Keys are read in this order, so a missing serverId is reported before a bad pid.
    with_args<std::string, std::uint32_t, std::string>(
        name, args, reply, {"serverId", "pid", "signal"},
        [&](const std::string& id, std::uint32_t pid, const std::string& signal) {
            auto command = admin::kill_command(pid, signal);
            if (!command) return reply(std::unexpected(command.error()));
            run_as_root(state, id, std::move(*command), std::move(reply));
        });
}

void install_package(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string>(
        name, args, reply, {"serverId", "packageName"}, [&](const std::string& id, const std::string& package) {
            if (auto checked = admin::check_package_name(package); !checked) {
                return reply(std::unexpected(checked.error()));
            }
            // Detection and installation are separate turns on the server's queue;
            // the second is queued only once the first has answered.
            run(state, id, admin::kDetectPackageManager, false,
                [&state, id, package, reply = std::move(reply)](Result<ssh::CommandResult> detected) {
                    if (!detected) return reply(std::unexpected(detected.error()));
                    // Example: the output "/usr/bin/apt\napt\n" gives "apt" and an apt-get line,
                    // while "unknown" or any other name fails with the unsupported-manager
                    // message.
                    auto command = admin::install_command(admin::package_manager_from(detected->stdout_text), package);
                    if (!command) return reply(std::unexpected(command.error()));
                    // The callback is not mutable, so reply is copied here rather than moved.
                    run_as_root(state, id, std::move(*command), reply);
                });
        });
}

void get_installed_packages(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string>(name, args, reply, {"serverId"}, [&](const std::string& id) {
        run(state, id, admin::kInstalledPackages, false, [reply = std::move(reply)](Result<ssh::CommandResult> result) {
            if (!result) return reply(std::unexpected(result.error()));
            // Only the standard output is answered, as one JSON string of "name version" lines.
            reply(Json(std::move(result->stdout_text)));
        });
    });
}

}  // namespace kovrane::handlers
