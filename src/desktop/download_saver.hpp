#pragma once
// Files the page hands out as downloads (the server-list export) are saved
// where the operator chooses in the native save dialog; a cancelled dialog
// drops the download.
#include <QObject>

class QWebEngineDownloadRequest;
class QWebEngineProfile;
class QWidget;

namespace kovrane::desktop {

class DownloadSaver : public QObject {
    Q_OBJECT
public:
    // Lives as long as `profile`; dialogs open over `dialog_parent`.
    DownloadSaver(QWebEngineProfile* profile, QWidget* dialog_parent);

private:
    void on_requested(QWebEngineDownloadRequest* download);

    QWidget* dialog_parent_;
};

}  // namespace kovrane::desktop
