#pragma once
#include "bridge/command_bridge.hpp"

namespace kovrane::handlers {

using bridge::AppState;
using bridge::Reply;

// The close-to-tray flag read by the window's close handler.
void set_close_to_tray(std::string_view name, const Json& args, AppState& state, Reply reply);
void get_close_to_tray(std::string_view name, const Json& args, AppState& state, Reply reply);

}  // namespace kovrane::handlers
