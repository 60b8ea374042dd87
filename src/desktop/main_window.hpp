#pragma once
// The one main window: the UI in a web view with a persistent profile, the
// close-to-tray rule, and the place it opens at.
#include <QMainWindow>

#include "bridge/app_state.hpp"
#include "window_placement.hpp"

class QWebEngineProfile;
class QWebEngineView;

namespace kovrane::desktop {

class AppPage;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(bridge::AppState& state);
    ~MainWindow() override;

    // Publishes `bridge` to the page as "kovrane" and loads the UI.
    void load_ui(QObject* bridge);
    // Shows the window (also when hidden or minimised), raises it and gives it focus.
    void show_and_focus();

    AppPage* page() const { return page_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bridge::AppState& state_;
    WindowPlacement placement_;
    QWebEngineProfile* profile_;
    QWebEngineView* view_;
    AppPage* page_;
};

}  // namespace kovrane::desktop
