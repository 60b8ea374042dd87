#pragma once
// Commands whose output arrives while they run. `exec_stream` (serverId,
// streamId, command, useSudo) runs the command like exec_command or
// exec_sudo_command, but hands its output on as "stream_output" events
// ({streamId, text}: cleaned text, in order) instead of gathering it: no
// output cap and no silence limit. It answers when the command has ended:
// {exit_code, stopped}. `stream_stop` (streamId) interrupts the command,
// closes its channel (which hangs up what still runs of it on the server) and
// answers null at once; an id that has ended already is fine.
#include "bridge/command_bridge.hpp"

namespace kovrane::handlers {

using bridge::AppState;
using bridge::Reply;

void exec_stream(std::string_view name, const Json& args, AppState& state, Reply reply);
void stream_stop(std::string_view name, const Json& args, AppState& state, Reply reply);

}  // namespace kovrane::handlers
