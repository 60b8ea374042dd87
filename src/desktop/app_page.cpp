#include "app_page.hpp"

#include <QDesktopServices>
#include <QTimer>

#include "app_scheme.hpp"

namespace kovrane::desktop {

namespace {

// A new window (target="_blank", ctrl/shift-click, window.open) is never shown:
// this page only learns where it was headed, hands that to the system browser,
// and goes away. Nothing is loaded into it.
class NewWindowCatcher : public QWebEnginePage {
public:
    explicit NewWindowCatcher(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
        // A window.open() that never navigates must not leave the page behind.
        QTimer::singleShot(10'000, this, &QObject::deleteLater);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (url.isEmpty() || url.toString() == QLatin1String("about:blank")) return false;
        if (is_external_link(url)) open_externally(url);
        deleteLater();
        return false;
    }
};

}  // namespace

bool is_external_link(const QUrl& url) {
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto") || scheme == QLatin1String("tel"));
}

void open_externally(const QUrl& url) { QDesktopServices::openUrl(url); }

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool) {
    if (is_app_url(url)) return true;
    // A plain click on an outside link would replace the app (and its bridge) with
    // a foreign document; it opens in the system browser instead.
    if (type == NavigationTypeLinkClicked && is_external_link(url)) open_externally(url);
    return false;
}

QWebEnginePage* AppPage::createWindow(WebWindowType) { return new NewWindowCatcher(profile(), this); }

}  // namespace kovrane::desktop
