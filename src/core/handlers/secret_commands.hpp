#pragma once
// The command that runs a shell command with secrets handed over in files.
#include "bridge/command_bridge.hpp"

namespace kovrane::handlers {

using bridge::AppState;
using bridge::Reply;

void exec_with_secrets(std::string_view name, const Json& args, AppState& state, Reply reply);

}  // namespace kovrane::handlers
