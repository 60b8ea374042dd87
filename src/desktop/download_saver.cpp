/*
 * Listens to the profile's downloadRequested signal; the saver is a child of the profile. For each
 * new request, a blocking save dialog asks for the target. No choice cancels the download.
 * Otherwise the download is redirected to the chosen path, a warning is arranged in case it is
 * interrupted, and the request is accepted.
 */
#include "download_saver.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include "app_identity.hpp"

namespace kovrane::desktop {

DownloadSaver::DownloadSaver(QWebEngineProfile* profile, QWidget* dialog_parent)
    : QObject(profile), dialog_parent_(dialog_parent) {
    connect(profile, &QWebEngineProfile::downloadRequested, this, &DownloadSaver::on_requested);
}

void DownloadSaver::on_requested(QWebEngineDownloadRequest* download) {
    // Only requests still waiting for a decision are handled; any other state is left alone.
    if (download->state() != QWebEngineDownloadRequest::DownloadRequested) return;
    // The engine drops a request that is not accepted before this handler
    // returns, so the question has to be asked here, with a modal dialog.
    QString folder = download->downloadDirectory();
    if (!QFileInfo(folder).isDir()) folder = QDir::homePath();  // no Downloads folder on this desktop
    // Example: with no usable download folder, a file "servers.json" is suggested as
    // <home>/servers.json.
    const QString suggested = QDir(folder).filePath(download->downloadFileName());
    const QString chosen = QFileDialog::getSaveFileName(dialog_parent_, QStringLiteral("파일 저장"), suggested);
    if (chosen.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(chosen);
    // The request takes its folder and file name separately, so the chosen path is split into the
    // two.
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    QWidget* parent = dialog_parent_;
    // The connection's context is the download itself, so it lasts as long as the download, not
    // the saver. The signal also fires on normal completion and on cancel, which show nothing.
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, download, [download, parent] {
        if (download->state() != QWebEngineDownloadRequest::DownloadInterrupted) return;
        auto* box = new QMessageBox(QMessageBox::Warning, QString::fromLatin1(kProductName),
                                    QStringLiteral("파일 저장 실패: ") + download->interruptReasonString(),
                                    QMessageBox::Ok, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    });
    // Accepted last, so the target and the failure warning are in place before the download
    // starts.
    download->accept();
}

}  // namespace kovrane::desktop
