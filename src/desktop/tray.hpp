#pragma once
// The tray icon that keeps the program reachable while the window is hidden.
#include <QMenu>
#include <QString>
#include <QSystemTrayIcon>

namespace kovrane::desktop {

class MainWindow;

class Tray {
public:
    explicit Tray(MainWindow& window);

    // A desktop notice for an alert the core raised or cleared (core event
    // "history-alert"); a muted rule's alerts make none. GUI thread only.
    void notify_alert(const QString& payload_json);

private:
    QMenu menu_;
    QSystemTrayIcon icon_;
};

}  // namespace kovrane::desktop
