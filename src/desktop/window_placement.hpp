#pragma once
// Where the main window opens: where the operator last left it, as long as that
// still fits a screen; otherwise at its usual size, shrunk to the screen's
// available area (panels excluded).
#include <QString>

class QWidget;

namespace kovrane::desktop {

class WindowPlacement {
public:
    // `file` keeps the last size and position between runs.
    explicit WindowPlacement(QString file);

    // Sets the window's geometry, smallest size and maximised state; call before showing it.
    void place(QWidget& window) const;
    // Stores the window's size, position and maximised state for the next run.
    void remember(const QWidget& window) const;

private:
    QString file_;
};

}  // namespace kovrane::desktop
