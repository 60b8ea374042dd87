#pragma once
// Small pieces every command handler uses.
#include <asio/post.hpp>

#include <memory>
#include <utility>
#include <vector>

#include "bridge/args.hpp"
#include "bridge/command_bridge.hpp"
#include "records/secret_map.hpp"
#include "ssh/command_result.hpp"
#include "ssh/secret_files.hpp"
#include "util/result.hpp"

namespace kovrane::bridge {

// Reads the listed arguments and calls `body` with them, or answers the
// invalid-args error without running the body.
template <class... T, class Body>
void with_args(std::string_view name, const Json& args, const Reply& reply,
               const std::array<std::string_view, sizeof...(T)>& keys, Body&& body) {
    auto values = read_args<T...>(name, args, keys);
    if (!values) {
        reply(std::unexpected(values.error()));
        return;
    }
    std::apply(std::forward<Body>(body), std::move(*values));
}

// Runs a connect (which may wait up to its record's time-out on a silent
// server) on a thread of its own and answers with its result; the pool that
// runs commands on live connections never waits for it.
template <class Work>
void run_connect(AppState& state, Reply reply, Work work) {
    auto task = std::make_shared<std::pair<Reply, Work>>(std::move(reply), std::move(work));
    const auto run = [task] { task->first(task->second()); };
    if (!state.connects.start(run)) asio::post(state.pool, run);
}

template <class T>
Answer to_answer(Result<T> result) {
    if (!result) return std::unexpected(result.error());
    if constexpr (std::is_same_v<T, ssh::CommandResult>) {
        return to_json(*result);
    } else {
        return Json(std::move(*result));
    }
}

// The one shell run on a connection: the command text (with root rights when
// `as_root`, with secrets handed over in files) through the execution path.
inline manager::Action<ssh::CommandResult> shell_run(std::string command, bool as_root,
                                                     std::vector<records::NamedSecret> secrets = {}) {
    return [command = std::move(command), as_root, secrets = std::move(secrets)](ssh::Io& io,
                                                                                 const records::ServerConfig& config) {
        return ssh::run_command(io, config, command, secrets, as_root);
    };
}

// Queues `action` on the server's connection and answers what it returns.
// Commands by default; long work (transfers, streams) never takes the
// channels kept for commands.
template <class T>
void run_and_answer(AppState& state, const std::string& id, manager::Action<T> action, Reply reply,
                    ssh::JobKind kind = ssh::JobKind::Command) {
    state.ssh.with_connection<T>(id, kind, std::move(action),
                                 [reply = std::move(reply)](Result<T> result) { reply(to_answer(std::move(result))); });
}

}  // namespace kovrane::bridge
