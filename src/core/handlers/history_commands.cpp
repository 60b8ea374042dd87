/*
 * Bridges UI commands to the history store and the sampler. Arguments are read through with_args,
 * helped by two read_value specializations for integers and raw JSON, and through optional_arg for
 * keys that may be absent. Most handlers post the store call to state.pool through on_pool, which
 * hands the call's result to the reply. done turns store calls that only succeed or fail into a
 * null answer. history_status answers on the calling thread. history_sample_now and
 * pending_updates_check first check that the history is available, then hand their work to
 * state.sampler.
 */
#include "handlers/history_commands.hpp"

#include <asio/post.hpp>

#include "bridge/handler_support.hpp"
#include "history/history.hpp"
#include "history/sampler.hpp"

namespace kovrane::bridge {

// Lets with_args read std::int64_t arguments: only JSON integers pass, so 3.5 or "3" is answered
// with expected an integer.
template <>
inline Result<std::int64_t> read_value<std::int64_t>(const Json& value) {
    if (!value.is_number_integer()) return std::unexpected("expected an integer");
    return value.get<std::int64_t>();
}
// Lets with_args take an argument as raw JSON: any value passes as it is, which is how settings
// and rules are read.
template <>
inline Result<Json> read_value<Json>(const Json& value) {
    return value;
}

}  // namespace kovrane::bridge

namespace kovrane::handlers {

using bridge::Answer;
using bridge::with_args;

namespace {

// The database is local, but a round being written may hold it for a moment:
// answer from the pool, never from the caller's thread.
template <class Work>
void on_pool(AppState& state, Reply reply, Work work) {
    // reply runs on the pool thread with whatever work returns, so work must return something the
    // Reply accepts.
    asio::post(state.pool, [reply = std::move(reply), work = std::move(work)]() mutable { reply(work()); });
}

// Store calls that only succeed or fail answer null on success, or else their error text.
Answer done(Result<void> result) {
    if (!result) return std::unexpected(result.error());
    return Json(nullptr);
}

// An optional argument: absent or null gives `fallback`.
template <class T>
Result<T> optional_arg(std::string_view name, const Json& args, std::string_view key, T fallback) {
    // A missing key, a null value or args that are not an object all give fallback, so {"step":
    // null} gives step 0; a present value goes through read_arg and can still fail its type check.
    if (!args.is_object() || !args.contains(key) || args[key].is_null()) return fallback;
    return bridge::read_arg<T>(name, args, key);
}

}  // namespace

void history_status(std::string_view, const Json&, AppState& state, Reply reply) {
    // This reads status and settings on the calling thread and answers at once; the settings are
    // added under the settings key.
    Json status = state.history->status();
    status["settings"] = history::to_json(state.history->settings());
    reply(std::move(status));
}

void history_settings_set(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<Json>(name, args, reply, {"settings"}, [&](Json settings) {
        on_pool(state, std::move(reply),
                [&state, settings = std::move(settings)] { return state.history->update_settings(settings); });
    });
}

void history_query(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string, std::int64_t, std::int64_t>(
        name, args, reply, {"serverId", "figure", "from", "to"},
        [&](std::string id, std::string figure, std::int64_t from, std::int64_t to) {
            // step is read after the four required arguments, so a bad step is reported only when
            // those are all valid.
            auto step = optional_arg<std::int64_t>(name, args, "step", 0);
            if (!step) return reply(std::unexpected(step.error()));
            history::SeriesQuery query{std::move(id), std::move(figure), from, to, *step};
            on_pool(state, std::move(reply),
                    [&state, query = std::move(query)] { return state.history->query(query); });
        });
}

void history_servers(std::string_view, const Json&, AppState& state, Reply reply) {
    on_pool(state, std::move(reply), [&state] { return state.history->servers(); });
}

void history_delete_server(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string>(name, args, reply, {"serverId"}, [&](std::string id) {
        on_pool(state, std::move(reply),
                [&state, id = std::move(id)] { return done(state.history->delete_server(id)); });
    });
}

void history_sample_now(std::string_view, const Json&, AppState& state, Reply reply) {
    // With the history unavailable, the sampler is not touched and kHistoryOff is the answer.
    if (!state.history->available()) return reply(std::unexpected(history::kHistoryOff));
    state.sampler->sample_now();
    // The reply does not wait for the sample to be taken.
    reply(Json(nullptr));
}

void alert_rules_list(std::string_view, const Json&, AppState& state, Reply reply) {
    on_pool(state, std::move(reply), [&state] { return state.history->rules(); });
}

void alert_rule_save(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<Json>(name, args, reply, {"rule"}, [&](Json rule) {
        on_pool(state, std::move(reply), [&state, rule = std::move(rule)] { return state.history->save_rule(rule); });
    });
}

void alert_rule_delete(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::int64_t>(name, args, reply, {"ruleId"}, [&](std::int64_t id) {
        on_pool(state, std::move(reply), [&state, id] { return done(state.history->delete_rule(id)); });
    });
}

// `until` is unix seconds; 0 lifts the mute.
void alert_rule_mute(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::int64_t, std::int64_t>(
        name, args, reply, {"ruleId", "until"}, [&](std::int64_t id, std::int64_t until) {
            on_pool(state, std::move(reply), [&state, id, until] { return done(state.history->mute_rule(id, until)); });
        });
}

void alerts_list(std::string_view name, const Json& args, AppState& state, Reply reply) {
    // An absent or null serverId is passed on as an empty string.
    auto server = optional_arg<std::string>(name, args, "serverId", "");
    if (!server) return reply(std::unexpected(server.error()));
    auto limit = optional_arg<std::int64_t>(name, args, "limit", 200);
    if (!limit) return reply(std::unexpected(limit.error()));
    // The limit is held to 1..10000: 0 becomes 1, 50000 becomes 10000, and the default 200 stays.
    const int bounded = static_cast<int>(std::clamp<std::int64_t>(*limit, 1, 10000));
    on_pool(state, std::move(reply),
            [&state, server = std::move(*server), bounded] { return state.history->alerts(server, bounded); });
}

void alert_counts(std::string_view, const Json&, AppState& state, Reply reply) {
    on_pool(state, std::move(reply), [&state] { return state.history->alert_counts(); });
}

void alert_acknowledge(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::int64_t>(name, args, reply, {"alertId"}, [&](std::int64_t id) {
        on_pool(state, std::move(reply), [&state, id] { return done(state.history->acknowledge(id)); });
    });
}

void pending_updates_get(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string>(name, args, reply, {"serverId"}, [&](std::string id) {
        on_pool(state, std::move(reply), [&state, id = std::move(id)] { return state.history->pending_updates(id); });
    });
}

// `refresh` fetches apt's lists first (as root); otherwise the lists are read as they stand.
void pending_updates_check(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string>(name, args, reply, {"serverId"}, [&](std::string id) {
        // refresh is read before the availability check, so a malformed refresh is reported even
        // while the history is off.
        auto refresh = optional_arg<bool>(name, args, "refresh", false);
        if (!refresh) return reply(std::unexpected(refresh.error()));
        if (!state.history->available()) return reply(std::unexpected(history::kHistoryOff));
        // The sampler answers later through this callback, which passes its result on unchanged.
        state.sampler->check_updates(id, *refresh,
                                     [reply = std::move(reply)](Result<Json> result) { reply(std::move(result)); });
    });
}

}  // namespace kovrane::handlers
