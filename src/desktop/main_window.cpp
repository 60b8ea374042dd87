#include "main_window.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "app_identity.hpp"
#include "app_page.hpp"
#include "app_scheme.hpp"
#include "download_saver.hpp"
#include "file_drops.hpp"

namespace kovrane::desktop {

MainWindow::MainWindow(bridge::AppState& state)
    : state_(state), placement_(data_dir_qt() + QStringLiteral("/window.ini")) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QString::fromLatin1(kProductName));
    placement_.place(*this);

    // A named profile keeps local storage (the server list and settings) on disk
    // in the data folder, so it survives restarts.
    profile_ = new QWebEngineProfile(QStringLiteral("kovrane"), this);
    profile_->setPersistentStoragePath(data_dir_qt() + QStringLiteral("/webengine"));
    profile_->setCachePath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                           QStringLiteral("/webengine"));
    profile_->installUrlSchemeHandler(kScheme, new AppSchemeHandler(profile_));
    new DownloadSaver(profile_, this);

    view_ = new QWebEngineView(this);
    page_ = new AppPage(profile_, view_);
    view_->setPage(page_);
    // The view itself takes drops (it hands them to the page).
    view_->installEventFilter(new FileDrops(state_, view_));
    setCentralWidget(view_);
}

MainWindow::~MainWindow() {
    // "종료" in the tray ends the program without a close event.
    placement_.remember(*this);
    // The page must go before its profile, which is an older child of this window.
    delete view_;
}

void MainWindow::load_ui(QObject* bridge) {
    // The channel lives on this page only, and the page only ever shows kovrane://app.
    auto* channel = new QWebChannel(page_);
    channel->registerObject(QStringLiteral("kovrane"), bridge);
    page_->setWebChannel(channel);
    page_->load(app_url(QStringLiteral("index.html")));
}

void MainWindow::show_and_focus() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    view_->setFocus();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    placement_.remember(*this);
    if (state_.close_to_tray) {
        hide();
        event->ignore();
        return;
    }
    event->accept();
    // Quit explicitly: an open message box would otherwise keep the program alive.
    QCoreApplication::exit(0);
}

}  // namespace kovrane::desktop
