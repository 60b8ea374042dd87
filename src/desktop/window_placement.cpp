#include "window_placement.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>

namespace kovrane::desktop {

namespace {

// The size the pages are laid out for, and the smallest they are tested at.
constexpr QSize kUsualSize(1400, 900);
constexpr QSize kSmallestSize(1000, 700);

QRect available_area() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kUsualSize);
}

bool fits_a_screen(const QRect& geometry) {
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen* screen) { return screen->availableGeometry().contains(geometry); });
}

}  // namespace

WindowPlacement::WindowPlacement(QString file) : file_(std::move(file)) {}

void WindowPlacement::place(QWidget& window) const {
    const QRect area = available_area();
    // On a screen smaller than the smallest laid-out size the window may shrink further
    // rather than reach past the screen's edges.
    window.setMinimumSize(kSmallestSize.boundedTo(area.size()));

    const QSettings stored(file_, QSettings::IniFormat);
    const QRect remembered = stored.value(QStringLiteral("window/geometry")).toRect();
    const bool usable = remembered.isValid() && remembered.width() >= window.minimumWidth() &&
                        remembered.height() >= window.minimumHeight() && fits_a_screen(remembered);
    if (!usable) {
        // No position: the window manager places a window that fits its work area.
        window.resize(kUsualSize.boundedTo(area.size()));
        return;
    }
    window.setGeometry(remembered);
    if (stored.value(QStringLiteral("window/maximized")).toBool())
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void WindowPlacement::remember(const QWidget& window) const {
    QSettings stored(file_, QSettings::IniFormat);
    // A maximised window keeps the size it returns to, so that is what is stored.
    const bool maximized = window.isMaximized();
    stored.setValue(QStringLiteral("window/geometry"), maximized ? window.normalGeometry() : window.geometry());
    stored.setValue(QStringLiteral("window/maximized"), maximized);
}

}  // namespace kovrane::desktop
