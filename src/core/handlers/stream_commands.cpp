/*
 * Runs a command on a server and forwards its output as stream_output events while it runs, and
 * stops such a run by its stream id. exec_stream registers the id in state.streams, which yields a
 * shared stop flag. follow attaches the connection's driver to that id and runs the command
 * through an OutputStream that emits each piece of text. The completion callback removes the id
 * before answering. stream_stop calls state.streams.stop for the id and answers null without
 * waiting.
 */
#include "handlers/stream_commands.hpp"

#include "bridge/handler_support.hpp"
#include "ssh/secret_files.hpp"
#include "util/result.hpp"

namespace kovrane::handlers {

using bridge::with_args;

namespace {

ssh::Task<Result<Json>> follow(ssh::Io& io, const records::ServerConfig& config, AppState& state, std::string stream_id,
                               std::string command, bool as_root, std::shared_ptr<std::atomic<bool>> stop) {
    state.streams.attach(stream_id, io.driver().shared_from_this());
    // This is checked after attaching. A stop that arrived before this point is seen here, so the
    // command never runs and the answer has a null exit code and stopped true.
    if (*stop) co_return Json{{"exit_code", nullptr}, {"stopped", true}};
    // The sink captures stream_id by value, so every event it emits carries the id even after the
    // handler call has returned.
    ssh::OutputStream stream{[&state, stream_id](std::string text) {
                                 state.emit("stream_output", Json{{"streamId", stream_id}, {"text", std::move(text)}});
                             },
                             stop};
    // Passed to run_command to be set, then reported next to the exit code as stopped.
    bool stopped = false;
    auto result = co_await ssh::run_command(io, config, std::move(command), {}, as_root, &stream, &stopped);
    if (!result) co_return std::unexpected(result.error());
    co_return Json{{"exit_code", result->exit_code}, {"stopped", stopped}};
}

}  // namespace

void exec_stream(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string, std::string, bool>(
        name, args, reply, {"serverId", "streamId", "command", "useSudo"},
        [&](const std::string& id, std::string stream_id, std::string command, bool use_sudo) {
            auto stop = state.streams.add(stream_id);
            // A false result from add means the id is already in use, and the request is refused
            // before any connection is touched.
            if (!stop) return reply(std::unexpected("이미 실행 중인 스트림 ID입니다: " + stream_id));
            state.ssh.with_connection<Json>(
                id, ssh::JobKind::Long,
                [&state, stream_id, command = std::move(command), use_sudo, stop](ssh::Io& io,
                                                                                  const records::ServerConfig& config) {
                    return follow(io, config, state, stream_id, command, use_sudo, stop);
                },
                [&state, stream_id, reply = std::move(reply)](Result<Json> result) {
                    // The id is removed before replying, whatever the result, so the next
                    // exec_stream can use it.
                    state.streams.remove(stream_id);
                    reply(std::move(result));
                });
        });
}

void stream_stop(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string>(name, args, reply, {"streamId"}, [&](const std::string& stream_id) {
        state.streams.stop(stream_id);
        // Answers null at once, even for an id that is unknown or has already ended.
        reply(Json(nullptr));
    });
}

}  // namespace kovrane::handlers
