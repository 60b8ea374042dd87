#pragma once
// Files dropped onto the window reach the page by their local paths (event
// "files_dropped", {paths}), which a web page's own drop event never tells it;
// the page then streams them like files chosen in the open dialog. The drop
// still goes on to the page, which only clears its drop overlay.
#include <QObject>

#include "bridge/app_state.hpp"

namespace kovrane::desktop {

class FileDrops : public QObject {
public:
    FileDrops(bridge::AppState& state, QObject* parent) : QObject(parent), state_(state) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bridge::AppState& state_;
};

}  // namespace kovrane::desktop
