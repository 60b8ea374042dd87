// kovrane: the desktop program. One window showing the UI, a tray icon, one
// instance per user; the core runs in-process behind the page's web channel.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "app_icon.hpp"
#include "app_identity.hpp"
#include "app_page.hpp"
#include "app_scheme.hpp"
#include "bridge/app_state.hpp"
#include "credentials.hpp"
#include "desktop_commands.hpp"
#include "dialogs.hpp"
#include "heap_limits.hpp"
#include "main_window.hpp"
#include "single_instance.hpp"
#include "start_checks.hpp"
#include "tray.hpp"
#include "web_bridge.hpp"

using namespace kovrane::desktop;

int main(int argc, char** argv) {
    return_large_blocks_to_the_system();
    explain_failed_starts();
    register_app_scheme();
    apply_identity();

    int exit_code = 0;
    {
        QApplication app(argc, argv);
        app.setWindowIcon(app_icon());
        // Hiding to the tray, and message boxes closing while the window is hidden,
        // must not end the program; the window's close handler quits explicitly.
        app.setQuitOnLastWindowClosed(false);

        SingleInstance instance(data_dir_qt());
        switch (instance.start()) {
            case SingleInstance::Start::HandedOver:
                return 0;
            case SingleInstance::Start::Failed:
                return 1;
            case SingleInstance::Start::Primary:
                break;
        }
        // Before the web engine starts with the window's profile.
        allow_web_engine_as_root();

        // Never destroyed: its destructor waits for running commands, which may take
        // minutes on a slow server, and "종료" must end the program at once. The
        // process exits below without it; connections close with their sockets.
        auto* state = new kovrane::bridge::AppState(data_dir());

        MainWindow window(*state);
        Dialogs dialogs(&window);
        Credentials credentials;
        DesktopCommands desktop(window, dialogs, credentials);
        WebBridge bridge(*state, desktop);
        state->set_event_sink(bridge.event_sink());
        QObject::connect(window.page(), &QWebEnginePage::loadStarted, &bridge, &WebBridge::page_reset);
        QObject::connect(&instance, &SingleInstance::show_requested, &window, &MainWindow::show_and_focus);

        Tray tray(window);
        QObject::connect(&bridge, qOverload<const QString&, const QString&>(&WebBridge::event), &bridge,
                         [&tray](const QString& name, const QString& payload) {
                             if (name == QStringLiteral("history-alert")) tray.notify_alert(payload);
                         });
        window.load_ui(&bridge);
        window.show();

        exit_code = app.exec();
        bridge.shut();
        // Leaving this scope closes the web view, its profile (flushing local
        // storage to disk) and the web engine processes in order.
    }
    std::fflush(nullptr);
    std::_Exit(exit_code);
}
