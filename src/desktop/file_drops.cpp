/*
 * Watches events for drops, sends the local paths of dropped files to the page through AppState,
 * and never consumes the event.
 */
#include "file_drops.hpp"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace kovrane::desktop {

bool FileDrops::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Drop) {
        const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
        Json paths = Json::array();
        if (data && data->hasUrls()) {
            for (const QUrl& url : data->urls()) {
                // Non-local URLs are skipped, so a drop that holds only such URLs emits nothing.
                if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
            }
        }
        if (!paths.empty()) state_.emit("files_dropped", Json{{"paths", paths}});
    }
    // The base filter returns false, so the drop still reaches the view and the page.
    return QObject::eventFilter(watched, event);
}

}  // namespace kovrane::desktop
