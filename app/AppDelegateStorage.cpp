/*
 * Switches the notes to another storage folder and moves files between folders. A newly chosen
 * folder is stored in the settings, then a fresh process is started. Moving is a separate path:
 * after a question, the top-level items go first and the contents of Trash second. An item that
 * cannot be moved stays where it is while the rest are still tried.
 */
#include "app/AppDelegate.h"

#include "core/Business/SandboxBookmark.h"
#include "core/Business/StorageType.h"
#include "core/UserDefaultsManagement.h"
#include "platform/DirectoryEntries.h"
#include "platform/FileMove.h"
#include "platform/PathContainment.h"
#include "platform/PosixError.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <sys/stat.h>

// The result is false on every path, so it does not tell a cancelled choice from a stored one.
bool AppDelegate::requestStorageDirectory() {
    const std::optional<QString> folder = m_desktop.chooseStorageFolder();
    if (!folder || folder->isEmpty())
        return false;
    SandboxBookmark::sharedInstance().save(QUrl::fromLocalFile(*folder));
    UserDefaultsManagement::setStorageType(StorageType::custom);
    UserDefaultsManagement::setCustomStoragePath(*folder);
    if (!restartApp()) {
        QMessageBox::critical(nullptr, appTitle(),
                              tr("Quirnel could not start again with the new storage folder. Please start it yourself."));
    }
    return false;
}

bool AppDelegate::restartApp() {
    // The first argument is the program itself, which startDetached gets separately: {app, a.md}
    // passes on {a.md}.
    return restartApp(QCoreApplication::arguments().mid(1));
}

bool AppDelegate::restartApp(const QStringList &arguments) {
    // The new process must find no running instance.
    if (m_instance)
        m_instance->release();
    return m_desktop.startDetached(QCoreApplication::applicationFilePath(), arguments);
}

namespace {

// lstat looks at the link itself, so a dangling symbolic link still counts as existing.
bool itemExists(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

void showAlert(const QString &text) {
    QMessageBox alert(QMessageBox::Warning, AppDelegate::appTitle(), text, QMessageBox::NoButton,
                      QApplication::activeWindow());
    alert.addButton(QCoreApplication::translate("AppDelegate", "OK"), QMessageBox::AcceptRole);
    alert.exec();
}

}

void AppDelegate::promptToMoveDatabase(const QUrl &from, const QUrl &to, const QString &messageText) {
    QMessageBox alert(QMessageBox::Warning, appTitle(), messageText, QMessageBox::NoButton, QApplication::activeWindow());
    alert.setInformativeText(tr("Otherwise, the database of your notes will be available at: ") + from.toLocalFile());
    QPushButton *no = alert.addButton(tr("No"), QMessageBox::NoRole);
    const QPushButton *yes = alert.addButton(tr("Yes"), QMessageBox::YesRole);
    // Enter and Escape both mean No, so the files move only after a deliberate Yes.
    alert.setDefaultButton(no);
    alert.setEscapeButton(no);
    alert.exec();
    if (alert.clickedButton() != yes)
        return;
    if (!move(from, to))
        return;
    const auto trashOf = [](const QUrl &root) {
        return QUrl::fromLocalFile(QDir(root.toLocalFile()).filePath(QStringLiteral("Trash")));
    };
    // If Trash could not move as a whole, for instance because the destination has its own, its
    // items are moved one by one here. If it did move, there is nothing left to list.
    move(trashOf(from), trashOf(to));
}

// False means only that the destination is the source or lies inside it, as with /notes to
// /notes/old. The result is still true when single items fail, each with its own message, or when
// the source cannot be listed.
bool AppDelegate::move(const QUrl &from, const QUrl &to) {
    const QString source = from.toLocalFile();
    const QString destination = to.toLocalFile();
    QStringList entries;
    try {
        entries = directoryEntries(source);
    } catch (const PosixError &) {
        return true;
    }
    // Moving a folder into itself would bury the notes inside their own copy.
    if (PathContainment::isSameOrInside(destination, source)) {
        showAlert(tr("The notes can not be moved into \"{DST_PATH}\" because it is their current folder or lies inside it.")
                      .replace(QStringLiteral("{DST_PATH}"), destination));
        return false;
    }
    if (!itemExists(destination))
        QDir().mkpath(destination);

    for (const QString &name : entries) {
        const QString item = QDir(source).filePath(name);
        const QString target = QDir(destination).filePath(name);
        try {
            FileMove::moveItem(item, target);
        } catch (const PosixError &error) {
            if (name == QLatin1String("Trash") || name == QLatin1String("Welcome"))
                continue;
            // Checked after the failure only to choose the message: a name clash, or the system's
            // own reason.
            if (itemExists(target)) {
                showAlert(tr("We can not move \"{DST_PATH}\" because this item already exist in selected destination.")
                              .replace(QStringLiteral("{DST_PATH}"), target));
            } else {
                showAlert(tr("We can not move \"{SRC_PATH}\" to \"{DST_PATH}\": {REASON}.")
                              .replace(QStringLiteral("{SRC_PATH}"), item)
                              .replace(QStringLiteral("{DST_PATH}"), target)
                              .replace(QStringLiteral("{REASON}"), error.localizedDescription()));
            }
        }
    }
    return true;
}
