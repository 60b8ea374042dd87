#pragma once
// Small pieces every command handler uses.
#include <asio/post.hpp>

#include <memory>
#include <utility>

#include "bridge/args.hpp"
#include "bridge/command_bridge.hpp"
#include "records/server_config.hpp"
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
    if constexpr (std::is_same_v<T, records::CommandResult>) {
        return to_json(*result);
    } else {
        return Json(std::move(*result));
    }
}

}  // namespace kovrane::bridge
