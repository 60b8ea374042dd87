/*
 * Dispatches the desktop-only commands by name through a static table of member-function pointers.
 * handles() tells whether a name is in the table, and run() calls the matching handler with the
 * arguments and the reply callback. Handlers that take arguments read them with bridge::with_args
 * and pass them as QStrings to the window, Dialogs or Credentials. Each handler answers through
 * reply, either at once or later from a dialog or credential callback that holds its own copy of
 * reply.
 */
#include "desktop_commands.hpp"

#include <QString>

#include <array>

#include "bridge/handler_support.hpp"
#include "credentials.hpp"
#include "dialogs.hpp"
#include "main_window.hpp"
#include "util/result.hpp"

namespace kovrane::desktop {

namespace {

QString qstr(const std::string& text) { return QString::fromStdString(text); }

// `title` may be left out; when given it must be a string.
Result<QString> optional_title(std::string_view name, const Json& args) {
    // An absent title becomes an empty QString, which Dialogs::alert and confirm replace with the
    // product name.
    if (!args.contains("title")) return QString();
    auto title = bridge::read_arg<std::string>(name, args, "title");
    // A title that is present but not a string fails the whole command with read_arg's error
    // instead of being ignored.
    if (!title) return std::unexpected(title.error());
    return qstr(*title);
}

// Turns a credential Result into a bridge answer: the error unchanged, or JSON null on success, so
// store and delete give the page no value.
template <class T>
bridge::Answer done_answer(const Result<T>& result) {
    if (!result) return std::unexpected(result.error());
    return Json(nullptr);
}

}  // namespace

std::span<const DesktopCommands::Entry> DesktopCommands::table() {
    // The array size must equal the number of entries. Lookup is a linear scan that stops at the
    // first match, so a duplicated name would make any later entry with that name unreachable.
    static constexpr std::array<Entry, 8> kDesktopCommands{{
        {"show_main_window", &DesktopCommands::show_main_window},
        {"dialog_alert", &DesktopCommands::dialog_alert},
        {"dialog_confirm", &DesktopCommands::dialog_confirm},
        {"dialog_save_file", &DesktopCommands::dialog_save_file},
        {"dialog_open_files", &DesktopCommands::dialog_open_files},
        {"credential_store", &DesktopCommands::credential_store},
        {"credential_load", &DesktopCommands::credential_load},
        {"credential_delete", &DesktopCommands::credential_delete},
    }};
    return kDesktopCommands;
}

// Only names in the table are claimed, so every other command is left to the core.
bool DesktopCommands::handles(std::string_view name) const {
    for (const Entry& entry : table())
        if (entry.name == name) return true;
    return false;
}

void DesktopCommands::run(std::string_view name, const Json& args, bridge::Reply reply) {
    for (const Entry& entry : table()) {
        // Names are compared exactly, with no case folding or trimming.
        if (entry.name == name) {
            (this->*entry.handler)(args, std::move(reply));
            // Returning here keeps the not-found reply below from also being sent, so reply runs
            // once either way.
            return;
        }
    }
    reply(std::unexpected("Command " + std::string(name) + " not found"));
}

// Takes no arguments, and replies null as soon as the window is shown and focused.
void DesktopCommands::show_main_window(const Json&, bridge::Reply reply) {
    window_.show_and_focus();
    reply(Json(nullptr));
}

void DesktopCommands::dialog_alert(const Json& args, bridge::Reply reply) {
    constexpr std::string_view name = "dialog_alert";
    bridge::with_args<std::string>(name, args, reply, {"message"}, [&](const std::string& message) {
        auto title = optional_title(name, args);
        // A malformed title answers with the error, and no box is shown.
        if (!title) return reply(std::unexpected(title.error()));
        dialogs_.alert(qstr(message), *title);
        // alert returns while the box is still open, so this null answer does not wait for the
        // operator.
        reply(Json(nullptr));
    });
}

void DesktopCommands::dialog_confirm(const Json& args, bridge::Reply reply) {
    constexpr std::string_view name = "dialog_confirm";
    bridge::with_args<std::string>(name, args, reply, {"message"}, [&](const std::string& message) {
        auto title = optional_title(name, args);
        if (!title) return reply(std::unexpected(title.error()));
        // reply is copied into the callback because the answer only comes when the box finishes;
        // it is true only for OK.
        dialogs_.confirm(qstr(message), *title, [reply](bool ok) { reply(Json(ok)); });
    });
}

void DesktopCommands::dialog_save_file(const Json& args, bridge::Reply reply) {
    // Unlike alert and confirm, both arguments are required here. An empty title stays empty,
    // because file dialogs do not fall back to the product name.
    bridge::with_args<std::string, std::string>(
        "dialog_save_file", args, reply, {"defaultPath", "title"},
        [&](const std::string& default_path, const std::string& title) {
            dialogs_.save_file(qstr(default_path), qstr(title), [reply](std::optional<QString> path) {
                // A cancelled dialog answers null; a chosen path answers its text.
                reply(path ? Json(path->toStdString()) : Json(nullptr));
            });
        });
}

void DesktopCommands::dialog_open_files(const Json& args, bridge::Reply reply) {
    // The title is required. A cancelled dialog answers an empty array, never null.
    bridge::with_args<std::string>("dialog_open_files", args, reply, {"title"}, [&](const std::string& title) {
        dialogs_.open_files(qstr(title), [reply](const QStringList& paths) {
            Json list = Json::array();
            for (const QString& path : paths) list.push_back(path.toStdString());
            reply(list);
        });
    });
}

void DesktopCommands::credential_store(const Json& args, bridge::Reply reply) {
    bridge::with_args<std::string, std::string>("credential_store", args, reply, {"reference", "secret"},
                                                [&](const std::string& reference, const std::string& secret) {
                                                    credentials_.store(
                                                        qstr(reference), qstr(secret),
                                                        [reply](Result<void> result) { reply(done_answer(result)); });
                                                });
}

void DesktopCommands::credential_load(const Json& args, bridge::Reply reply) {
    bridge::with_args<std::string>("credential_load", args, reply, {"reference"}, [&](const std::string& reference) {
        // There are three outcomes: the store's error, null when the reference has no secret, or
        // the secret as a string.
        credentials_.load(qstr(reference), [reply](Result<std::optional<QString>> result) {
            if (!result) return reply(std::unexpected(result.error()));
            reply(*result ? Json((*result)->toStdString()) : Json(nullptr));
        });
    });
}

void DesktopCommands::credential_delete(const Json& args, bridge::Reply reply) {
    bridge::with_args<std::string>("credential_delete", args, reply, {"reference"}, [&](const std::string& reference) {
        credentials_.remove(qstr(reference), [reply](Result<void> result) { reply(done_answer(result)); });
    });
}

}  // namespace kovrane::desktop
