/*
 * Turns bridge commands into work on servers. Each handler reads its arguments through with_args,
 * then does one of three things: builds a connection through run_connect, queries or drops an
 * entry in the state.ssh connection table, or runs a shell command. Single-server runs go through
 * run_and_answer. terminal_exec_multi hands its ids to a MultiRun, which walks them one at a time,
 * collects one [id, outcome] pair per server and replies once. Every handler answers through the
 * Reply it was given, moved into whatever finishes the work.
 */
#include "handlers/connection_commands.hpp"

#include <memory>

#include "bridge/handler_support.hpp"
#include "util/text.hpp"
#include "util/result.hpp"

namespace kovrane::handlers {

using bridge::Answer;
using bridge::run_and_answer;
using bridge::run_connect;
using bridge::shell_run;
using bridge::with_args;

namespace {

// Shared by the three single-server exec handlers: as_root goes to shell_run with the command, and
// the reply is moved into run_and_answer, which answers it.
void run_on_server(AppState& state, const std::string& id, std::string command, bool as_root, Reply reply) {
    run_and_answer(state, id, shell_run(std::move(command), as_root), std::move(reply));
}

// Runs the servers one after another: each next server is queued when the
// previous one has answered, so no worker waits in between. The next step is
// posted rather than called: an id that is not connected answers at once, and
// calling on from there would nest one call per id.
struct MultiRun : std::enable_shared_from_this<MultiRun> {
    AppState& state;
    std::vector<std::string> ids;
    std::string command;
    bool as_root;
    Reply reply;
    Json pairs = Json::array();

    MultiRun(AppState& s, std::vector<std::string> i, std::string c, bool r, Reply done)
        : state(s), ids(std::move(i)), command(std::move(c)), as_root(r), reply(std::move(done)) {}

    void next() {
        // Each answered server appends exactly one pair, so the pair count is the index of the
        // next server: after two answers pairs holds 2 entries and ids[2] runs next. With an empty
        // id list, 0 equals 0 and an empty array is answered at once.
        const std::size_t index = pairs.size();
        if (index == ids.size()) {
            reply(std::move(pairs));
            return;
        }
        state.ssh.with_connection<ssh::CommandResult>(
            ids[index], ssh::JobKind::Command, shell_run(command, as_root),
            [self = shared_from_this(), index](Result<ssh::CommandResult> result) {
                // Each server gets an object with a single key, Ok with the command result or Err
                // with the error text, so one failing server does not stop the others.
                Json outcome = result ? Json{{"Ok", to_json(*result)}} : Json{{"Err", result.error()}};
                self->pairs.push_back(Json::array({self->ids[index], std::move(outcome)}));
                // The captured self keeps the run alive between steps; once the last step has
                // replied and returned, no owner is left.
                asio::post(self->state.pool, [self] { self->next(); });
            });
    }
};

}  // namespace

void connect_server(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<records::ServerConfig>(name, args, reply, {"config"}, [&](records::ServerConfig config) {
        // config is moved into the task because the with_args callback returns before the connect
        // runs.
        run_connect(state, std::move(reply), [&state, config = std::move(config)]() -> Answer {
            auto connection = ssh::connect(config, state.known_hosts);
            if (!connection) return std::unexpected(connection.error());
            // When the table does not take the new connection, a fixed error text is answered
            // instead of the success message.
            if (!state.ssh.add_connection(config.id, std::move(*connection)))
                return std::unexpected(std::string("연결 실패: 스레드를 만들 수 없습니다"));
            return Json("서버 '" + config.name + "' 연결 성공");
        });
    });
}

void disconnect_server(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string>(name, args, reply, {"serverId"}, [&](const std::string& id) {
        // The reply is null for any id; no result of remove_connection is looked at.
        state.ssh.remove_connection(id);
        reply(Json(nullptr));
    });
}

void test_connection(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<records::ServerConfig>(name, args, reply, {"config"}, [&](records::ServerConfig config) {
        run_connect(state, std::move(reply), [&state, config = std::move(config)]() -> Answer {
            // A connection of its own: the table, and any live connection of this server, stay untouched.
            auto connection = ssh::connect(config, state.known_hosts);
            if (!connection) return std::unexpected(connection.error());
            // The fresh connection is moved into run_once, which runs kTestCommand once with
            // as_root false.
            auto result =
                state.ssh.run_once<ssh::CommandResult>(std::move(*connection), shell_run(kTestCommand, false));
            if (!result) return std::unexpected(result.error());
            // The answer is the command's stdout with surrounding Unicode whitespace trimmed; the
            // exit status is not checked.
            return Json(text::trim_unicode_space(result->stdout_text));
        });
    });
}

void is_connected(std::string_view name, const Json& args, AppState& state, Reply reply) {
    // Answered at once from the table; no server is contacted.
    with_args<std::string>(name, args, reply, {"serverId"},
                           [&](const std::string& id) { reply(Json(state.ssh.has_connection(id))); });
}

void exec_command(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string>(name, args, reply, {"serverId", "command"},
                                        [&](const std::string& id, std::string command) {
                                            run_on_server(state, id, std::move(command), false, std::move(reply));
                                        });
}

void exec_sudo_command(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string>(name, args, reply, {"serverId", "command"},
                                        [&](const std::string& id, std::string command) {
                                            run_on_server(state, id, std::move(command), true, std::move(reply));
                                        });
}

void terminal_exec(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string, bool>(name, args, reply, {"serverId", "command", "useSudo"},
                                              [&](const std::string& id, std::string command, bool use_sudo) {
                                                  // useSudo from the caller sets as_root directly,
                                                  // where exec_command and exec_sudo_command fix it.
                                                  run_on_server(state, id, std::move(command), use_sudo,
                                                                std::move(reply));
                                              });
}

void terminal_exec_multi(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::vector<std::string>, std::string, bool>(
        name, args, reply, {"serverIds", "command", "useSudo"},
        [&](std::vector<std::string> ids, std::string command, bool use_sudo) {
            // MultiRun must be owned by a shared_ptr before next() runs, because next() calls
            // shared_from_this; this temporary owner ends with the statement and the callback's
            // copy keeps the run alive.
            std::make_shared<MultiRun>(state, std::move(ids), std::move(command), use_sudo, std::move(reply))->next();
        });
}

}  // namespace kovrane::handlers
