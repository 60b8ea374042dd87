/*
 * Builds a tray icon whose context menu either brings the main window forward or ends the event
 * loop with status 0, and turns alert payloads from the core into desktop notices. The constructor
 * wires the menu entries and the left-button trigger to MainWindow::show_and_focus. notify_alert
 * reads one JSON payload, drops muted alerts, and builds a notice whose title carries the server's
 * name (or id) and whose body names the alert kind, its subject and its figure.
 */
#include "tray.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include "app_identity.hpp"
#include "main_window.hpp"

namespace kovrane::desktop {

Tray::Tray(MainWindow& window) {
    QAction* show = menu_.addAction(QStringLiteral("열기"));
    show->setObjectName(QStringLiteral("show"));
    // With &window as the context object, Qt drops this connection when the window is destroyed,
    // so the captured reference is never used after that.
    QObject::connect(show, &QAction::triggered, &window, [&window] { window.show_and_focus(); });
    QAction* quit = menu_.addAction(QStringLiteral("종료"));
    quit->setObjectName(QStringLiteral("quit"));
    // Ending the event loop with 0 makes the application's exec() return 0; no window state is
    // touched here.
    QObject::connect(quit, &QAction::triggered, [] { QCoreApplication::exit(0); });

    // The application-wide icon is read once, so it must already be set when the tray is built.
    icon_.setIcon(QGuiApplication::windowIcon());
    icon_.setToolTip(QString::fromUtf8(kTrayTooltip));
    // menu_ is declared before icon_, so it is destroyed after the icon that points to it.
    icon_.setContextMenu(&menu_);
    // Trigger is the left button's release; the menu opens on the platform's own gesture.
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &window, [&window](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger) window.show_and_focus();
    });
    icon_.show();
}

void Tray::notify_alert(const QString& payload_json) {
    // Text that is not a JSON object yields an empty object, so every lookup below falls back to
    // its default: not muted, not raised, no kind.
    const QJsonObject payload = QJsonDocument::fromJson(payload_json.toUtf8()).object();
    const QJsonObject alert = payload.value(QStringLiteral("alert")).toObject();
    if (alert.value(QStringLiteral("muted")).toBool()) return;
    // Any change other than "raised", including a missing one, produces a clear notice.
    const bool raised = payload.value(QStringLiteral("change")).toString() == QStringLiteral("raised");
    static const QHash<QString, QString> kinds = {
        {QStringLiteral("cpu"), QStringLiteral("CPU 사용률")},
        {QStringLiteral("memory"), QStringLiteral("메모리 사용률")},
        {QStringLiteral("disk"), QStringLiteral("디스크 사용률")},
        {QStringLiteral("load"), QStringLiteral("코어당 부하")},
        {QStringLiteral("unreachable"), QStringLiteral("서버 연결 불가")},
        {QStringLiteral("unit_failed"), QStringLiteral("실패한 유닛")},
        {QStringLiteral("security_updates"), QStringLiteral("보안 업데이트 대기")},
    };
    const QString kind = alert.value(QStringLiteral("kind")).toString();
    // A kind missing from the table is shown as its raw key, so "swap" stays "swap".
    QString what = kinds.value(kind, kind);
    const QString subject = alert.value(QStringLiteral("subject")).toString();
    if (!subject.isEmpty()) what += QStringLiteral(" (") + subject + QStringLiteral(")");
    // The figure that crossed the line (a raise) or fell back under it (a clear).
    const double value = alert.value(QStringLiteral("value")).toDouble();
    // Only percentage kinds and load get a figure: cpu 93.456 becomes " 93.5%", load 1.5 becomes "
    // 1.50".
    if (kind == QStringLiteral("cpu") || kind == QStringLiteral("memory") || kind == QStringLiteral("disk"))
        what += QStringLiteral(" ") + QString::number(value, 'f', 1) + QStringLiteral("%");
    else if (kind == QStringLiteral("load"))
        what += QStringLiteral(" ") + QString::number(value, 'f', 2);
    QString server = alert.value(QStringLiteral("serverName")).toString();
    // When the payload carries no display name, the id stands in, so the title still names a
    // server.
    if (server.isEmpty()) server = alert.value(QStringLiteral("serverId")).toString();
    icon_.showMessage(raised ? QStringLiteral("알림: ") + server : QStringLiteral("해제: ") + server, what,
                      raised ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information);
}

}  // namespace kovrane::desktop
