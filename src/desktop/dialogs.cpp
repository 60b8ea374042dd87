/*
 * Each native dialog is built on the heap, parented to parent_, and flagged WA_DeleteOnClose so Qt
 * frees it once it closes. It is shown without blocking. The choice returns through the caller's
 * callback, connected to QDialog::finished with the dialog as receiver, so the connection ends
 * with the dialog.
 */
#include "dialogs.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "app_identity.hpp"

namespace kovrane::desktop {

namespace {

// Used only for message boxes; the file dialogs show the title exactly as given.
QString or_product(const QString& title) { return title.isEmpty() ? QString::fromLatin1(kProductName) : title; }

}  // namespace

void Dialogs::alert(const QString& message, const QString& title) {
    auto* box = new QMessageBox(QMessageBox::Information, or_product(title), message, QMessageBox::Ok, parent_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void Dialogs::confirm(const QString& message, const QString& title, std::function<void(bool)> done) {
    auto* box = new QMessageBox(QMessageBox::Question, or_product(title), message,
                                QMessageBox::Ok | QMessageBox::Cancel, parent_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Cancel);
    QObject::connect(box, &QDialog::finished, box, [box, done = std::move(done)](int) {
        // done gets true only when the clicked button is OK; any other way the box finishes gives
        // false.
        done(box->clickedButton() == box->button(QMessageBox::Ok));
    });
    // open() shows the box window-modal and returns at once, so the caller's answer comes only
    // through done.
    box->open();
}

void Dialogs::save_file(const QString& default_path, const QString& title,
                        std::function<void(std::optional<QString>)> done) {
    auto* dialog = new QFileDialog(parent_, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The default path may be a bare file name (the UI suggests the remote file's
    // name) or a full path; a bare name starts in the home folder.
    const QFileInfo suggested(default_path);
    // Examples: "/tmp" starts in /tmp with nothing selected; "notes.txt" starts in the home folder
    // with notes.txt selected; "/var/log/a.txt" starts in /var/log with a.txt selected. An empty
    // path starts in the home folder with nothing selected.
    if (!default_path.isEmpty() && suggested.isDir()) {
        dialog->setDirectory(suggested.absoluteFilePath());
    } else {
        dialog->setDirectory(default_path.contains(QLatin1Char('/')) ? suggested.absolutePath() : QDir::homePath());
        if (!suggested.fileName().isEmpty()) dialog->selectFile(suggested.fileName());
    }
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        // An accepted dialog with no selection is treated like a cancel.
        if (result == QDialog::Accepted && !chosen.isEmpty()) {
            done(chosen.first());
        } else {
            done(std::nullopt);
        }
    });
    dialog->open();
}

void Dialogs::open_files(const QString& title, std::function<void(QStringList)> done) {
    auto* dialog = new QFileDialog(parent_, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // Always starts in the home folder, whatever was chosen before.
    dialog->setDirectory(QDir::homePath());
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        // A rejected dialog gives an empty list.
        done(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    dialog->open();
}

}  // namespace kovrane::desktop
