#include "tray.hpp"

#include <QCoreApplication>
#include <QGuiApplication>

#include "app_identity.hpp"
#include "main_window.hpp"

namespace kovrane::desktop {

Tray::Tray(MainWindow& window) {
    QAction* show = menu_.addAction(QStringLiteral("열기"));
    show->setObjectName(QStringLiteral("show"));
    QObject::connect(show, &QAction::triggered, &window, [&window] { window.show_and_focus(); });
    QAction* quit = menu_.addAction(QStringLiteral("종료"));
    quit->setObjectName(QStringLiteral("quit"));
    QObject::connect(quit, &QAction::triggered, [] { QCoreApplication::exit(0); });

    icon_.setIcon(QGuiApplication::windowIcon());
    icon_.setToolTip(QString::fromUtf8(kTrayTooltip));
    icon_.setContextMenu(&menu_);
    // Trigger is the left button's release; the menu opens on the platform's own gesture.
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &window, [&window](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger) window.show_and_focus();
    });
    icon_.show();
}

}  // namespace kovrane::desktop
