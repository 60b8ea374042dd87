#pragma once
// Small pieces every command handler uses.
#include <asio/post.hpp>

#include <utility>

#include "bridge/args.hpp"
#include "bridge/command_bridge.hpp"
#include "records/server_config.hpp"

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

// Runs blocking work on a worker thread and answers with its result.
template <class Work>
void run_task(AppState& state, Reply reply, Work work) {
    asio::post(state.pool, [reply = std::move(reply), work = std::move(work)]() mutable { reply(work()); });
}

template <class T>
Answer to_answer(std::expected<T, std::string> result) {
    if (!result) return std::unexpected(result.error());
    if constexpr (std::is_same_v<T, CommandResult>) {
        return to_json(*result);
    } else {
        return Json(std::move(*result));
    }
}

}  // namespace kovrane::bridge
