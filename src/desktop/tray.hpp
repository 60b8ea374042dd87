#pragma once
// The tray icon that keeps the program reachable while the window is hidden.
#include <QMenu>
#include <QSystemTrayIcon>

namespace kovrane::desktop {

class MainWindow;

class Tray {
public:
    explicit Tray(MainWindow& window);

private:
    QMenu menu_;
    QSystemTrayIcon icon_;
};

}  // namespace kovrane::desktop
