/*
 * Keeps the two shared settings behind page building, the main editor's inset provider and a
 * replacement resource folder, and tells where a note's relative addresses lead; both settings are
 * copied out under one lock, so the provider call and the disk check run without it.
 */
#include "core/Business/PreviewPage.h"

#include "core/Business/Note.h"
#include "core/Business/Project.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {

std::mutex g_lock;
PreviewPage::MainEditorProvider g_mainEditor;
std::optional<QString> g_resourceFolder;

} // namespace

const QString PreviewPage::previewFolderName = QStringLiteral("wkPreview");
const QString PreviewPage::printFolderName = QStringLiteral("Print");
const QString PreviewPage::uploadFolderName = QStringLiteral("Upload");

void PreviewPage::setMainEditorProvider(MainEditorProvider provider) {
    const std::lock_guard lock(g_lock);
    g_mainEditor = std::move(provider);
}

std::optional<double> PreviewPage::mainEditorInset() {
    MainEditorProvider provider;
    {
        const std::lock_guard lock(g_lock);
        provider = g_mainEditor;
    }
    // Called outside the lock: the provider may ask the main window for anything.
    return provider ? provider() : std::nullopt;
}

std::optional<QString> PreviewPage::resourceFolder() {
    QString folder;
    {
        const std::lock_guard lock(g_lock);
        folder = g_resourceFolder.value_or(QString());
    }
    // An empty replacement folder counts as none. One that is set but is no folder gives nullopt,
    // without falling back to the installed resources.
    if (folder.isEmpty())
        folder = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                 QStringLiteral("/../share/quirnel/MPreview.bundle"));
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    return folder;
}

void PreviewPage::setResourceFolder(const std::optional<QString> &folder) {
    const std::lock_guard lock(g_lock);
    g_resourceFolder = folder;
}

QUrl PreviewPage::imagesFolder(const Note &note) {
    if (note.isTextBundle())
        return note.getURL();
    // Without a project the URL is empty, and loadAttachments and loadImages then return the HTML
    // unchanged.
    return note.project() ? note.project()->url : QUrl();
}
