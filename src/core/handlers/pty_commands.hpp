#pragma once
// Terminal commands of the command bridge: pty_open and pty_write (tasks),
// pty_resize and pty_close (inline).
#include <string_view>

#include "bridge/command_bridge.hpp"

namespace kovrane::handlers {

using bridge::AppState;
using bridge::Reply;

void pty_open(std::string_view name, const Json& args, AppState& state, Reply reply);
void pty_write(std::string_view name, const Json& args, AppState& state, Reply reply);
void pty_resize(std::string_view name, const Json& args, AppState& state, Reply reply);
void pty_close(std::string_view name, const Json& args, AppState& state, Reply reply);

}  // namespace kovrane::handlers
