#pragma once
// The main window's page: it may only ever show the app's own document, since
// it is the one page that carries the bridge to the core.
#include <QWebEnginePage>

namespace kovrane::desktop {

class AppPage : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};

// Links the operating system opens for us; any other scheme is dropped.
bool is_external_link(const QUrl& url);

// Hands an external link to the operating system's default handler.
void open_externally(const QUrl& url);

}  // namespace kovrane::desktop
