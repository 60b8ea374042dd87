/*
 * Routes a UI call to its handler. A fixed table pairs each command name with a handler function.
 * dispatch scans the table in order and gives the first entry whose name equals the call's name
 * the arguments, the shared state and the reply callback. A name not in the table is answered with
 * an error at once. command_table exposes the same entries read-only, as a view of the static
 * array.
 */
#include "bridge/command_bridge.hpp"

#include <array>

#include "bridge/window_commands.hpp"
#include "manager/admin_commands.hpp"
#include "manager/connection_commands.hpp"
#include "manager/file_commands.hpp"
#include "manager/inspection_commands.hpp"
#include "manager/secret_commands.hpp"
#include "manager/transfer_commands.hpp"
#include "pty/pty_commands.hpp"

namespace kovrane::bridge {

namespace {

// Names are compared exactly; should a name appear twice, dispatch only ever reaches its first
// entry.
const std::array kCommands{
    Command{"set_close_to_tray", Runs::Inline, set_close_to_tray},
    Command{"get_close_to_tray", Runs::Inline, get_close_to_tray},
    Command{"connect_server", Runs::Task, commands::connect_server},
    Command{"disconnect_server", Runs::Inline, commands::disconnect_server},
    Command{"test_connection", Runs::Task, commands::test_connection},
    Command{"is_connected", Runs::Inline, commands::is_connected},
    Command{"exec_command", Runs::Task, commands::exec_command},
    Command{"exec_sudo_command", Runs::Task, commands::exec_sudo_command},
    Command{"sftp_upload", Runs::Task, commands::sftp_upload},
    Command{"sftp_download", Runs::Task, commands::sftp_download},
    Command{"sftp_download_to_local", Runs::Task, commands::sftp_download_to_local},
    // Streamed by path, with progress events and a cancel by the transfer's id.
    Command{"sftp_upload_file", Runs::Task, commands::sftp_upload_file},
    Command{"sftp_download_file", Runs::Task, commands::sftp_download_file},
    Command{"transfer_cancel", Runs::Inline, commands::transfer_cancel},
    Command{"terminal_exec", Runs::Task, commands::terminal_exec},
    Command{"terminal_exec_multi", Runs::Task, commands::terminal_exec_multi},
    Command{"pty_open", Runs::Task, commands::pty_open},
    // Answers once the session's own thread has sent the bytes; never waits itself.
    Command{"pty_write", Runs::Task, commands::pty_write},
    Command{"pty_resize", Runs::Inline, commands::pty_resize},
    Command{"pty_close", Runs::Inline, commands::pty_close},
    Command{"get_server_status", Runs::Task, commands::get_server_status},
    Command{"get_processes", Runs::Task, commands::get_processes},
    Command{"get_services", Runs::Task, commands::get_services},
    Command{"get_disks", Runs::Task, commands::get_disks},
    Command{"get_ports", Runs::Task, commands::get_ports},
    Command{"service_action", Runs::Task, commands::service_action},
    Command{"kill_process", Runs::Task, commands::kill_process},
    Command{"install_package", Runs::Task, commands::install_package},
    Command{"get_installed_packages", Runs::Task, commands::get_installed_packages},
    // Runs a command with secrets handed over in files; pages send every secret through it.
    Command{"exec_with_secrets", Runs::Task, commands::exec_with_secrets},
};

}  // namespace

// The span views a static array, so it stays valid for the life of the process.
std::span<const Command> command_table() { return kCommands; }

void dispatch(AppState& state, std::string_view name, const Json& args, Reply reply) {
    for (const Command& command : kCommands) {
        if (command.name == name) {
            // The table's own name is passed on, not the caller's view, because its text is a
            // literal that lives for the whole program, so a handler may hold it past this call.
            command.handler(command.name, args, state, std::move(reply));
            return;
        }
    }
    // For an unknown command such as "foo" the answer is "Command foo not found"; in every case
    // reply is either called here or handed to a handler, never both.
    reply(std::unexpected("Command " + std::string(name) + " not found"));
}

}  // namespace kovrane::bridge
