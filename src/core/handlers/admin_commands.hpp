#pragma once
// Commands that change or inspect a connected server: service actions,
// signals, package installation and the installed-package listing.
#include "bridge/command_bridge.hpp"

namespace kovrane::handlers {

using bridge::AppState;
using bridge::Reply;

void service_action(std::string_view name, const Json& args, AppState& state, Reply reply);
void kill_process(std::string_view name, const Json& args, AppState& state, Reply reply);
void install_package(std::string_view name, const Json& args, AppState& state, Reply reply);
void get_installed_packages(std::string_view name, const Json& args, AppState& state, Reply reply);

}  // namespace kovrane::handlers
