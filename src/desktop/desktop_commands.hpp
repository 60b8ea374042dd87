#pragma once
// Commands only the desktop program has (window, native dialogs, credential
// store). They are answered here before the core's table is consulted, on the
// GUI thread, with the core's argument texts.
#include <span>
#include <string_view>

#include "bridge/command_bridge.hpp"

namespace kovrane::desktop {

class Credentials;
class Dialogs;
class MainWindow;

class DesktopCommands {
public:
    DesktopCommands(MainWindow& window, Dialogs& dialogs, Credentials& credentials)
        : window_(window), dialogs_(dialogs), credentials_(credentials) {}

    bool handles(std::string_view name) const;
    void run(std::string_view name, const Json& args, bridge::Reply reply);

private:
    using Handler = void (DesktopCommands::*)(const Json&, bridge::Reply);
    struct Entry {
        std::string_view name;
        Handler handler;
    };
    static std::span<const Entry> table();

    void show_main_window(const Json& args, bridge::Reply reply);
    void dialog_alert(const Json& args, bridge::Reply reply);
    void dialog_confirm(const Json& args, bridge::Reply reply);
    void dialog_save_file(const Json& args, bridge::Reply reply);
    void dialog_open_files(const Json& args, bridge::Reply reply);
    void credential_store(const Json& args, bridge::Reply reply);
    void credential_load(const Json& args, bridge::Reply reply);
    void credential_delete(const Json& args, bridge::Reply reply);

    MainWindow& window_;
    Dialogs& dialogs_;
    Credentials& credentials_;
};

}  // namespace kovrane::desktop
