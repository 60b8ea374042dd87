#pragma once
// Native dialogs for the page. None of them runs a nested event loop: the answer
// arrives through a callback when the operator has chosen.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace kovrane::desktop {

class Dialogs {
public:
    explicit Dialogs(QWidget* parent) : parent_(parent) {}

    // Shows a message box and returns at once.
    void alert(const QString& message, const QString& title);
    // OK answers true; Cancel, Escape or closing the box answers false.
    void confirm(const QString& message, const QString& title, std::function<void(bool)> done);
    // The chosen path, or nothing when the operator cancels.
    void save_file(const QString& default_path, const QString& title, std::function<void(std::optional<QString>)> done);

    // The chosen existing files (several may be chosen); empty when the operator cancels.
    void open_files(const QString& title, std::function<void(QStringList)> done);

private:
    QWidget* parent_;
};

}  // namespace kovrane::desktop
