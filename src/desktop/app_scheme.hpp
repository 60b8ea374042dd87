#pragma once
// The app-private scheme kovrane://app/ that serves the embedded UI.
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace kovrane::desktop {

inline constexpr char kScheme[] = "kovrane";
inline constexpr char kAppHost[] = "app";

// Must run before the QApplication exists.
void register_app_scheme();

QUrl app_url(const QString& path);  // kovrane://app/{path}
bool is_app_url(const QUrl& url);   // scheme kovrane, host app, no user/port

// Answers GET requests for kovrane://app/... from the Qt resources under :/ui,
// plus the web channel's client script at /qwebchannel.js.
class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace kovrane::desktop
