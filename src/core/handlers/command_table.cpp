#include "handlers/command_table.hpp"

#include <array>

#include "handlers/window_commands.hpp"
#include "handlers/admin_commands.hpp"
#include "handlers/connection_commands.hpp"
#include "handlers/file_commands.hpp"
#include "handlers/history_commands.hpp"
#include "handlers/inspection_commands.hpp"
#include "handlers/secret_commands.hpp"
#include "handlers/transfer_commands.hpp"
#include "handlers/pty_commands.hpp"
#include "handlers/stream_commands.hpp"

namespace kovrane::handlers {

namespace {

using bridge::Command;
using bridge::Reply;

const std::array kCommands{
    Command{"set_close_to_tray", set_close_to_tray},
    Command{"get_close_to_tray", get_close_to_tray},
    Command{"connect_server", connect_server},
    Command{"disconnect_server", disconnect_server},
    Command{"test_connection", test_connection},
    Command{"is_connected", is_connected},
    Command{"exec_command", exec_command},
    Command{"exec_sudo_command", exec_sudo_command},
    Command{"sftp_upload", sftp_upload},
    Command{"sftp_download", sftp_download},
    Command{"sftp_download_to_local", sftp_download_to_local},
    // Streamed by path, with progress events and a cancel by the transfer's id.
    Command{"sftp_upload_file", sftp_upload_file},
    Command{"sftp_download_file", sftp_download_file},
    Command{"transfer_cancel", transfer_cancel},
    Command{"terminal_exec", terminal_exec},
    Command{"terminal_exec_multi", terminal_exec_multi},
    Command{"pty_open", pty_open},
    // Answers once the session's own thread has sent the bytes; never waits itself.
    Command{"pty_write", pty_write},
    Command{"pty_resize", pty_resize},
    Command{"pty_close", pty_close},
    Command{"get_server_status", get_server_status},
    Command{"get_processes", get_processes},
    Command{"get_services", get_services},
    Command{"get_disks", get_disks},
    Command{"get_ports", get_ports},
    Command{"service_action", service_action},
    Command{"kill_process", kill_process},
    Command{"install_package", install_package},
    Command{"get_installed_packages", get_installed_packages},
    // Runs a command with secrets handed over in files; pages send every secret through it.
    Command{"exec_with_secrets", exec_with_secrets},
    // The local history: figures over time, alert rules and alerts, pending updates.
    Command{"history_status", history_status},
    Command{"history_settings_set", history_settings_set},
    Command{"history_query", history_query},
    Command{"history_servers", history_servers},
    Command{"history_delete_server", history_delete_server},
    Command{"history_sample_now", history_sample_now},
    Command{"alert_rules_list", alert_rules_list},
    Command{"alert_rule_save", alert_rule_save},
    Command{"alert_rule_delete", alert_rule_delete},
    Command{"alert_rule_mute", alert_rule_mute},
    Command{"alerts_list", alerts_list},
    Command{"alert_counts", alert_counts},
    Command{"alert_acknowledge", alert_acknowledge},
    Command{"pending_updates_get", pending_updates_get},
    Command{"pending_updates_check", pending_updates_check},
    // Output as events while the command runs, until it ends or is stopped.
    Command{"exec_stream", exec_stream},
    Command{"stream_stop", stream_stop},
};

}  // namespace

std::span<const bridge::Command> command_table() { return kCommands; }

void dispatch(AppState& state, std::string_view name, const Json& args, Reply reply) {
    for (const Command& command : kCommands) {
        if (command.name == name) {
            command.handler(command.name, args, state, std::move(reply));
            return;
        }
    }
    reply(std::unexpected("Command " + std::string(name) + " not found"));
}

}  // namespace kovrane::handlers
