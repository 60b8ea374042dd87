/*
 * Declares the history, alert and update handlers, each with the shared bridge handler signature,
 * so they can be called alike by name.
 */
#pragma once
// The history, its alerts and pending updates, for the UI.
#include <string_view>

#include "bridge/command_bridge.hpp"

namespace kovrane::handlers {

using bridge::AppState;
using bridge::Reply;

void history_status(std::string_view name, const Json& args, AppState& state, Reply reply);
void history_settings_set(std::string_view name, const Json& args, AppState& state, Reply reply);
// step is optional and defaults to 0; from and to must be integers.
void history_query(std::string_view name, const Json& args, AppState& state, Reply reply);
void history_servers(std::string_view name, const Json& args, AppState& state, Reply reply);
void history_delete_server(std::string_view name, const Json& args, AppState& state, Reply reply);
// Answers null before the sample is taken, and fails only when the history is unavailable.
void history_sample_now(std::string_view name, const Json& args, AppState& state, Reply reply);
void alert_rules_list(std::string_view name, const Json& args, AppState& state, Reply reply);
void alert_rule_save(std::string_view name, const Json& args, AppState& state, Reply reply);
void alert_rule_delete(std::string_view name, const Json& args, AppState& state, Reply reply);
void alert_rule_mute(std::string_view name, const Json& args, AppState& state, Reply reply);
// serverId and limit are both optional; limit defaults to 200 and is clamped to 1..10000.
void alerts_list(std::string_view name, const Json& args, AppState& state, Reply reply);
void alert_counts(std::string_view name, const Json& args, AppState& state, Reply reply);
void alert_acknowledge(std::string_view name, const Json& args, AppState& state, Reply reply);
void pending_updates_get(std::string_view name, const Json& args, AppState& state, Reply reply);
// refresh is optional and false by default; with the history unavailable the answer is an error.
void pending_updates_check(std::string_view name, const Json& args, AppState& state, Reply reply);

}  // namespace kovrane::handlers
