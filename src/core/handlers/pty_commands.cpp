/*
 * Maps terminal commands from the UI onto state.pty, keyed by the sessionId in the arguments.
 * pty_open connects through run_connect and wires the session's events to state.emit. pty_write
 * decodes Base64 input before handing the bytes over and answers once the write completes.
 * pty_resize and pty_close answer null at once. null_or_error gives the void outcomes of open and
 * write the JSON shape of an answer.
 */
#include "handlers/pty_commands.hpp"

#include "bridge/handler_support.hpp"
#include "util/base64.hpp"
#include "util/result.hpp"

namespace kovrane::handlers {

using bridge::Answer;
using bridge::run_connect;
using bridge::with_args;

namespace {

// Success becomes a JSON null; a failure keeps its error text.
Answer null_or_error(const Result<void>& outcome) {
    if (!outcome) return std::unexpected(outcome.error());
    return Json(nullptr);
}

}  // namespace

void pty_open(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, records::ServerConfig, std::uint32_t, std::uint32_t>(
        name, args, reply, {"sessionId", "config", "cols", "rows"},
        [&](std::string id, records::ServerConfig config, std::uint32_t cols, std::uint32_t rows) {
            run_connect(state, std::move(reply),
                        [&state, id = std::move(id), config = std::move(config), cols, rows]() -> Answer {
                            // emit holds state by reference, so each event the session raises goes
                            // to state.emit with its name and payload.
                            auto emit = [&state](const std::string& event, const Json& payload) {
                                state.emit(event, payload);
                            };
                            return null_or_error(state.pty.open(id, config, cols, rows, state.known_hosts, emit));
                        });
        });
}

void pty_write(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string>(
        name, args, reply, {"sessionId", "data"}, [&](const std::string& id, const std::string& data) {
            // Decoded before the id is looked up.
            auto bytes = base64::decode(data);
            // Bad Base64 is answered with the decoder's error, and nothing reaches the session.
            if (!bytes) {
                reply(std::unexpected("base64 decode: " + bytes.error()));
                return;
            }
            state.pty.write(id, std::move(*bytes),
                            [reply = std::move(reply)](auto outcome) { reply(null_or_error(outcome)); });
        });
}

void pty_resize(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::uint32_t, std::uint32_t>(
        name, args, reply, {"sessionId", "cols", "rows"},
        [&](const std::string& id, std::uint32_t cols, std::uint32_t rows) {
            // Null is answered for any id; resize gives nothing back to check.
            state.pty.resize(id, cols, rows);
            reply(Json(nullptr));
        });
}

void pty_close(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string>(name, args, reply, {"sessionId"}, [&](const std::string& id) {
        // As with resize, the answer is null for any id.
        state.pty.close(id);
        reply(Json(nullptr));
    });
}

}  // namespace kovrane::handlers
