#pragma once
// Commands that run a fixed command on a live connection and answer parsed
// records: the status snapshot and the process, service, disk and port lists.
#include "bridge/command_bridge.hpp"

namespace kovrane::handlers {

using bridge::AppState;
using bridge::Reply;

void get_server_status(std::string_view name, const Json& args, AppState& state, Reply reply);
void get_processes(std::string_view name, const Json& args, AppState& state, Reply reply);
void get_services(std::string_view name, const Json& args, AppState& state, Reply reply);
void get_disks(std::string_view name, const Json& args, AppState& state, Reply reply);
void get_ports(std::string_view name, const Json& args, AppState& state, Reply reply);

}  // namespace kovrane::handlers
