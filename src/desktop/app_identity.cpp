#include "app_identity.hpp"

#include <QCoreApplication>
#include <QGuiApplication>

#include "ssh/known_hosts.hpp"

namespace kovrane::desktop {

void apply_identity() {
    // No organisation name: Qt would put it in front of the identifier in every path.
    QCoreApplication::setApplicationName(QString::fromLatin1(kIdentifier));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(kProductName));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kIdentifier));
}

std::filesystem::path data_dir() {
    const std::filesystem::path dir = ssh::default_data_dir();
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

QString data_dir_qt() { return QString::fromStdString(data_dir().string()); }

}  // namespace kovrane::desktop
