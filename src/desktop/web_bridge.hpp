#pragma once
// The object the page reaches as "kovrane" on its web channel: commands go in
// through invoke(), answers and core events come back as signals on the GUI thread.
#include <QObject>
#include <QString>

#include <deque>
#include <utility>

#include "bridge/app_state.hpp"
#include "gui_poster.hpp"

namespace kovrane::desktop {

class DesktopCommands;

class WebBridge : public QObject {
    Q_OBJECT
public:
    WebBridge(bridge::AppState& state, DesktopCommands& desktop, QObject* parent = nullptr);

    // For bridge::AppState::set_event_sink: callable from any thread.
    bridge::AppState::EventSink event_sink();
    // The page went away (reload): events wait again until it says ready().
    void page_reset();
    // Stops every answer and event still on its way; call before tearing down.
    void shut();

    using QObject::event;

public Q_SLOTS:
    void invoke(const QString& id, const QString& cmd, const QString& args_json);
    void ready();

Q_SIGNALS:
    void answer(const QString& id, const QString& message_json);
    void event(const QString& name, const QString& payload_json);

private:
    void deliver_event(const QString& name, const QString& payload_json);

    bridge::AppState& state_;
    DesktopCommands& desktop_;
    GuiPoster poster_;
    bool page_ready_ = false;
    std::deque<std::pair<QString, QString>> waiting_events_;
};

}  // namespace kovrane::desktop
