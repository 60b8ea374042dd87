/*
 * The full command table of the handlers, pairing each UI command name with its handler function,
 * including the history, alert and pending-update commands. dispatch searches the table from the
 * top and gives the first matching entry the call's arguments, the shared state and the reply. An
 * unknown name gets an error through the same reply. command_table hands the entries out as a
 * read-only view that stays valid as long as the process runs.
 */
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

namespace kovrane::handlers {

namespace {

using bridge::Command;
using bridge::Reply;
using bridge::Runs;

// Order affects only lookup time and duplicates: dispatch compares every name in turn and stops at
// the first equal one, so a repeated name would never reach its later entry.
const std::array kCommands{
    Command{"set_close_to_tray", Runs::Inline, set_close_to_tray},
    Command{"get_close_to_tray", Runs::Inline, get_close_to_tray},
    Command{"connect_server", Runs::Task, connect_server},
    Command{"disconnect_server", Runs::Inline, disconnect_server},
    Command{"test_connection", Runs::Task, test_connection},
    Command{"is_connected", Runs::Inline, is_connected},
    Command{"exec_command", Runs::Task, exec_command},
    Command{"exec_sudo_command", Runs::Task, exec_sudo_command},
    Command{"sftp_upload", Runs::Task, sftp_upload},
    Command{"sftp_download", Runs::Task, sftp_download},
    Command{"sftp_download_to_local", Runs::Task, sftp_download_to_local},
    // Streamed by path, with progress events and a cancel by the transfer's id.
    Command{"sftp_upload_file", Runs::Task, sftp_upload_file},
    Command{"sftp_download_file", Runs::Task, sftp_download_file},
    Command{"transfer_cancel", Runs::Inline, transfer_cancel},
    Command{"terminal_exec", Runs::Task, terminal_exec},
    Command{"terminal_exec_multi", Runs::Task, terminal_exec_multi},
    Command{"pty_open", Runs::Task, pty_open},
    // Answers once the session's own thread has sent the bytes; never waits itself.
    Command{"pty_write", Runs::Task, pty_write},
    Command{"pty_resize", Runs::Inline, pty_resize},
    Command{"pty_close", Runs::Inline, pty_close},
    Command{"get_server_status", Runs::Task, get_server_status},
    Command{"get_processes", Runs::Task, get_processes},
    Command{"get_services", Runs::Task, get_services},
    Command{"get_disks", Runs::Task, get_disks},
    Command{"get_ports", Runs::Task, get_ports},
    Command{"service_action", Runs::Task, service_action},
    Command{"kill_process", Runs::Task, kill_process},
    Command{"install_package", Runs::Task, install_package},
    Command{"get_installed_packages", Runs::Task, get_installed_packages},
    // Runs a command with secrets handed over in files; pages send every secret through it.
    Command{"exec_with_secrets", Runs::Task, exec_with_secrets},
    // The local history: figures over time, alert rules and alerts, pending updates.
    Command{"history_status", Runs::Inline, history_status},
    Command{"history_settings_set", Runs::Task, history_settings_set},
    Command{"history_query", Runs::Task, history_query},
    Command{"history_servers", Runs::Task, history_servers},
    Command{"history_delete_server", Runs::Task, history_delete_server},
    Command{"history_sample_now", Runs::Inline, history_sample_now},
    Command{"alert_rules_list", Runs::Task, alert_rules_list},
    Command{"alert_rule_save", Runs::Task, alert_rule_save},
    Command{"alert_rule_delete", Runs::Task, alert_rule_delete},
    Command{"alert_rule_mute", Runs::Task, alert_rule_mute},
    Command{"alerts_list", Runs::Task, alerts_list},
    Command{"alert_counts", Runs::Task, alert_counts},
    Command{"alert_acknowledge", Runs::Task, alert_acknowledge},
    Command{"pending_updates_get", Runs::Task, pending_updates_get},
    Command{"pending_updates_check", Runs::Task, pending_updates_check},
};

}  // namespace

// No copy is made; callers walk the same entries dispatch uses.
std::span<const bridge::Command> command_table() { return kCommands; }

void dispatch(AppState& state, std::string_view name, const Json& args, Reply reply) {
    for (const Command& command : kCommands) {
        if (command.name == name) {
            // The handler receives the table's name, a literal with static storage. It also takes
            // over the reply, which it must call exactly once, either now or later from another
            // thread.
            command.handler(command.name, args, state, std::move(reply));
            return;
        }
    }
    // Reached only when no entry matched; the message carries the name as given, e.g. "Command x
    // not found".
    reply(std::unexpected("Command " + std::string(name) + " not found"));
}

}  // namespace kovrane::handlers
