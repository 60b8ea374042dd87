#pragma once
// Every command the bridge answers, by name: the one place that knows all handlers.
#include <span>
#include <string_view>

#include "bridge/app_state.hpp"
#include "bridge/command_bridge.hpp"
#include "util/json.hpp"

namespace kovrane::handlers {

using bridge::AppState;

std::span<const bridge::Command> command_table();

// Looks the name up (exact, case-sensitive) and runs or starts the command.
// An unknown name is answered with "Command {name} not found".
void dispatch(AppState& state, std::string_view name, const Json& args, bridge::Reply reply);

}  // namespace kovrane::handlers
