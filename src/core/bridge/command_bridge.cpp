#include "bridge/command_bridge.hpp"

#include <array>

#include "bridge/window_commands.hpp"
#include "manager/connection_commands.hpp"

namespace kovrane::bridge {

namespace {

const std::array kCommands{
    Command{"set_close_to_tray", Runs::Inline, set_close_to_tray},
    Command{"get_close_to_tray", Runs::Inline, get_close_to_tray},
    Command{"connect_server", Runs::Task, commands::connect_server},
    Command{"disconnect_server", Runs::Inline, commands::disconnect_server},
    Command{"test_connection", Runs::Task, commands::test_connection},
    Command{"is_connected", Runs::Inline, commands::is_connected},
    Command{"exec_command", Runs::Task, commands::exec_command},
    Command{"exec_sudo_command", Runs::Task, commands::exec_sudo_command},
    Command{"terminal_exec", Runs::Task, commands::terminal_exec},
    Command{"terminal_exec_multi", Runs::Task, commands::terminal_exec_multi},
};

}  // namespace

std::span<const Command> command_table() { return kCommands; }

void dispatch(AppState& state, std::string_view name, const Json& args, Reply reply) {
    for (const Command& command : kCommands) {
        if (command.name == name) {
            command.handler(command.name, args, state, std::move(reply));
            return;
        }
    }
    reply(std::unexpected("Command " + std::string(name) + " not found"));
}

}  // namespace kovrane::bridge
