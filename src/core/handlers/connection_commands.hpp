/*
 * Declares the connection handlers, all with the bridge handler signature, and the fixed command
 * that test_connection runs.
 */
#pragma once
// Commands that connect, test, query and remove servers and run shell commands on them.
#include "bridge/command_bridge.hpp"

namespace kovrane::handlers {

using bridge::AppState;
using bridge::Reply;

// test_connection runs this on a fresh connection with as_root false and answers its trimmed
// stdout.
inline constexpr char kTestCommand[] = "echo 'connected' && uname -a";

void connect_server(std::string_view name, const Json& args, AppState& state, Reply reply);
void disconnect_server(std::string_view name, const Json& args, AppState& state, Reply reply);
void test_connection(std::string_view name, const Json& args, AppState& state, Reply reply);
void is_connected(std::string_view name, const Json& args, AppState& state, Reply reply);
void exec_command(std::string_view name, const Json& args, AppState& state, Reply reply);
void exec_sudo_command(std::string_view name, const Json& args, AppState& state, Reply reply);
void terminal_exec(std::string_view name, const Json& args, AppState& state, Reply reply);
void terminal_exec_multi(std::string_view name, const Json& args, AppState& state, Reply reply);

}  // namespace kovrane::handlers
