/*
 * Two start-up steps share file-level flags. explain_failed_starts installs handle_message and
 * keeps the previous handler. allow_web_engine_as_root turns off the web engine sandbox for root
 * and sets a flag that hides the engine's own notice. The handler also notes when a display
 * refused the connection, so a fatal failure to find a platform plugin ends with a readable reason
 * and exit code 1 instead of an abort.
 */
#include "start_checks.hpp"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace kovrane::desktop {

namespace {

constexpr char kDisableSandbox[] = "QTWEBENGINE_DISABLE_SANDBOX";
// The engine's own line for the same switch; the program has already said it.
constexpr char kEngineSandboxNotice[] = "Sandboxing disabled by user.";
// Qt's last words when no display could be opened.
constexpr char kNoPlatform[] = "no Qt platform plugin could be initialized";
constexpr char kDisplayRefused[] = "could not connect to display";

// Read only by handle_message, which filters the engine's sandbox notice while this is set.
bool sandbox_switched_off_here = false;
bool display_refused = false;
QtMessageHandler previous_handler = nullptr;

// Flushes at once because handle_message may call std::_Exit right after, which does not flush
// stdio.
void say(const QString& text) {
    std::fprintf(stderr, "kovrane: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

QString environment(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// The cases are checked in order: neither variable set, a refused connection seen earlier, and
// otherwise a generic pointer to Qt's own messages.
QString no_display_reason() {
    const QString display = environment("DISPLAY");
    const QString wayland = environment("WAYLAND_DISPLAY");
    if (display.isEmpty() && wayland.isEmpty())
        return QStringLiteral(
            "창을 열 화면이 없습니다 (DISPLAY도 WAYLAND_DISPLAY도 설정되어 있지 않습니다). "
            "데스크톱 세션의 터미널에서 실행하세요. 원격 서버라면 화면 전달(ssh -X)이나 원격 데스크톱이 필요합니다.");
    // %1 is DISPLAY, or WAYLAND_DISPLAY when DISPLAY is empty.
    if (display_refused)
        return QStringLiteral(
                   "화면 %1에 연결할 수 없습니다: 그 화면이 없거나 이 사용자의 접근을 허락하지 않습니다. "
                   "다른 사용자(sudo 등)로 실행했다면 그 사용자에게 화면 접근 권한(XAUTHORITY, xhost)을 주세요.")
            .arg(display.isEmpty() ? wayland : display);
    return QStringLiteral("화면(Qt 플랫폼 플러그인)을 시작하지 못했습니다. 위의 Qt 메시지에 원인이 있습니다.");
}

void handle_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The notice is matched after trimming, and only dropped when this process itself turned the
    // sandbox off.
    if (sandbox_switched_off_here && message.trimmed() == QLatin1String(kEngineSandboxNotice)) return;
    // Stays set once seen, so the later fatal message can say which display refused.
    if (message.contains(QLatin1String(kDisplayRefused))) display_refused = true;
    if (type == QtFatalMsg && message.contains(QLatin1String(kNoPlatform))) {
        // Qt would abort and leave a core dump; this is a set-up problem, not a crash.
        say(QStringLiteral("시작하지 못했습니다: ") + no_display_reason());
        std::_Exit(1);
    }
    // Every other message goes to the handler that was installed before; if there was none, it is
    // printed in Qt's format.
    if (previous_handler) {
        previous_handler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

}  // namespace

void allow_web_engine_as_root() {
    if (::geteuid() != 0) return;
    // The flag and the notice are set even when the variable was already "1" before start.
    if (qgetenv(kDisableSandbox) != "1") qputenv(kDisableSandbox, "1");
    sandbox_switched_off_here = true;
    say(QStringLiteral(
        "root로 실행되었으므로 웹 엔진의 샌드박스를 끄고 시작합니다. 일반 사용자로 실행하는 편이 안전합니다."));
}

// main calls this before constructing QApplication, so messages from opening the display pass
// through handle_message.
void explain_failed_starts() { previous_handler = qInstallMessageHandler(handle_message); }

}  // namespace kovrane::desktop
