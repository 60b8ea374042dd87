/*
 * Connects the page's web-channel calls to the command handlers and returns answers and core
 * events as signals on the GUI thread. invoke() reads the arguments, sends names DesktopCommands
 * handles to it and all others to handlers::dispatch. Each reply is serialised and posted through
 * GuiPoster before answer is emitted. Events from any thread take the same path and wait in
 * waiting_events_ until the page calls ready(). page_reset() sends them back to waiting, and
 * shut() closes the poster.
 */
#include "web_bridge.hpp"

#include "bridge/command_bridge.hpp"
#include "desktop_commands.hpp"
#include "handlers/command_table.hpp"

namespace kovrane::desktop {

namespace {

QString to_qstring(const Json& value) {
    // Compact one-line text; invalid UTF-8 is replaced rather than thrown on.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

WebBridge::WebBridge(bridge::AppState& state, DesktopCommands& desktop, QObject* parent)
    : QObject(parent), state_(state), desktop_(desktop), poster_(this) {}

bridge::AppState::EventSink WebBridge::event_sink() {
    return [poster = poster_, self = this](const std::string& name, const Json& payload) {
        // Serialised here, on the emitting thread, so the GUI thread only passes strings on.
        poster.post([self, name = QString::fromStdString(name), payload = to_qstring(payload)] {
            self->deliver_event(name, payload);
        });
    };
}

void WebBridge::page_reset() { page_ready_ = false; }

void WebBridge::shut() { poster_.close(); }

void WebBridge::invoke(const QString& id, const QString& cmd, const QString& args_json) {
    // The answer is always delivered later through the event loop, also for inline
    // commands, so the page never sees an answer before invoke() has returned.
    bridge::Reply reply = [poster = poster_, self = this, id](bridge::Answer result) {
        // A success becomes {"ok": value} and a failure becomes {"err": message}, the only two
        // shapes the page receives.
        const Json message = result ? Json{{"ok", std::move(*result)}} : Json{{"err", result.error()}};
        poster.post([self, id, text = to_qstring(message)] { Q_EMIT self->answer(id, text); });
    };
    const std::string name = cmd.toStdString();
    // Empty or whitespace-only arguments count as {}; anything that parses to a non-object, such
    // as [1], is refused just below.
    Json args = args_json.trimmed().isEmpty() ? Json::object() : parse_untrusted_json(args_json.toStdString());
    if (!args.is_object()) {
        reply(std::unexpected("요청 형식 오류: 명령 " + name + "의 인자는 JSON 객체여야 합니다"));
        return;
    }
    // Desktop commands are checked first, so a name known to both runs the desktop version.
    if (desktop_.handles(name)) {
        desktop_.run(name, args, std::move(reply));
        return;
    }
    handlers::dispatch(state_, name, args, std::move(reply));
}

void WebBridge::ready() {
    page_ready_ = true;
    // Queued events go out in arrival order before page_ready_ lets later ones through directly,
    // so the page sees them in the order they were raised.
    while (!waiting_events_.empty()) {
        auto [name, payload] = std::move(waiting_events_.front());
        waiting_events_.pop_front();
        Q_EMIT event(name, payload);
    }
}

void WebBridge::deliver_event(const QString& name, const QString& payload_json) {
    if (!page_ready_) {
        waiting_events_.emplace_back(name, payload_json);
        return;
    }
    Q_EMIT event(name, payload_json);
}

}  // namespace kovrane::desktop
