#pragma once
// One running instance per user: a lock file in the data folder decides who runs,
// and a user-only local socket lets a later start hand over to the running one.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>

namespace kovrane::desktop {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Start {
        Primary,     // this process runs the program
        HandedOver,  // another instance runs and was asked to show itself
        Failed,      // another instance holds the lock but cannot be reached
    };

    explicit SingleInstance(const QString& data_dir);
    Start start();

Q_SIGNALS:
    void show_requested();

private:
    Start hand_over();
    void accept_connections();

    QLockFile lock_;
    QString socket_path_;
    QLocalServer server_;
};

}  // namespace kovrane::desktop
