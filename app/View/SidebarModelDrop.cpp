// What the sidebar does with notes from the list and with files from other programs.
#include "app/View/SidebarModel.h"

#include "app/Helpers/Alert.h"

#include "app/View/SidebarHost.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/QRTag.h"
#include "core/Business/SidebarDropRules.h"
#include "core/Business/SidebarItem.h"
#include "core/Business/Storage.h"
#include "core/Extensions/NotePasteboard.h"
#include "core/Extensions/PasteboardType.h"
#include "platform/FileMove.h"
#include "platform/PosixError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>

namespace {

// Free functions here have no QObject tr(), so the texts are looked up under the class's own
// "SidebarModel" context.
QString tr(const char *text) { return QCoreApplication::translate("SidebarModel", text); }

// What one drag brings: the facts the drop rules judge, and the notes a drop then acts on.
struct ReadDrag {
    SidebarDropRules::Drag drag;
    // The registered notes of the payload, in its order; only when `drag.libraryNotes`.
    QList<std::shared_ptr<Note>> notes;
};

// The first URL alone decides whether the payload belongs to this library; later URLs without a
// registered note are skipped. Three URLs with only the second unknown give two notes, while an
// unknown first one leaves the list empty.
ReadDrag readDrag(const QMimeData &data) {
    ReadDrag read;
    const auto urls = NotePasteboard::read(data);
    // Set for an empty payload as well, so the rules can tell it from a drag without any note
    // payload.
    read.drag.notePayload = urls.has_value();
    if (!urls || urls->isEmpty())
        return read;
    Storage &storage = Storage::shared();
    // Letter case counts: another note may differ only in case.
    if (!storage.getBy(urls->first(), true))
        return read;
    read.drag.libraryNotes = true;
    for (const QUrl &url : *urls)
        if (auto note = storage.getBy(url, true))
            read.notes.append(note);
    return read;
}

// Non-blocking, so a drop never waits on a dialog.
void alert(const QString &text, const QString &informative) {
    Alert::post(QMessageBox::Critical, nullptr, text, informative)->setObjectName(QStringLiteral("sidebarDropAlert"));
}

// A file name from outside becomes one plain name inside the folder, never a path.
std::optional<QString> plainName(const QString &path) {
    // fileName() is what follows the last slash: "/tmp/in/a.md" gives "a.md", while "/tmp/in/"
    // gives an empty name and so none.
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')))
        return std::nullopt;
    return name;
}

// Notes are tagged even without a window; only the refresh of their rows and of the edit area
// needs one.
bool dropNotesOnTag(SidebarHost *main, const QRTag &tag, const QList<std::shared_ptr<Note>> &notes) {
    const QString path = tag.getFullName();
    for (const auto &note : notes) {
        note->addTag(path);
        // Must follow addTag(), so that the scan sees the note as that call left it.
        note->scanContentTags();
        if (!main)
            continue;
        main->reloadRow(note);
        main->refillEditAreaOf(note);
    }
    return true;
}

// removeNotes() returns the notes that stayed. If three are dropped and one stays, two rows go and
// the third remains in the list.
bool dropNotesInTrash(SidebarHost *main, const QList<std::shared_ptr<Note>> &notes) {
    if (main)
        main->clearEditor();
    const QList<std::shared_ptr<Note>> stayed = Storage::shared().removeNotes(notes, true, false);
    // Only the notes whose files went lose their rows.
    QList<std::shared_ptr<Note>> gone;
    for (const auto &note : notes)
        if (!stayed.contains(note))
            gone.append(note);
    if (main && !gone.isEmpty())
        main->removeRows(gone, false);
    return true;
}

// Plain directories are copied here, while files and text bundles go through the window's
// copyIntoFolder(). Failures are gathered into one alert at the end, but a folder name already in
// use gets its own alert at once. One bad item does not stop the rest.
bool copyOutside(SidebarHost *main, const QList<QUrl> &urls, const std::shared_ptr<Project> &folder) {
    // Canonical paths have their symbolic links resolved, so the check for a folder dropped into
    // itself compares real locations.
    const QString target = QFileInfo(folder->url.toLocalFile()).canonicalFilePath();
    QStringList errors;
    int copied = 0;
    for (const QUrl &url : urls) {
        // Only files on this machine are copied; nothing a URL names is ever opened or run.
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        const auto name = plainName(path);
        if (!name)
            continue;
        // A text bundle is a directory on disk but takes the same way as a single file, below.
        if (info.isDir() && !path.contains(QLatin1String(".textbundle"))) {
            const QString source = info.canonicalFilePath();
            // The added slash keeps mere name prefixes apart: source "/n/work" holds target
            // "/n/work/sub" but not "/n/workshop".
            if (target == source || target.startsWith(source + QLatin1Char('/'))) {
                errors.append(tr("Cannot copy \"%1\" into itself").arg(*name));
                continue;
            }
            const QString destination = QDir(folder->url.toLocalFile()).filePath(*name);
            // exists() follows links and is false for a dangling one, so isSymLink() is needed to
            // see that the name is taken.
            if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
                alert(tr("Folder with name '%1' already exist").arg(*name), {});
                continue;
            }
            try {
                FileMove::copyItem(path, destination);
                ++copied;
            } catch (const PosixError &error) {
                errors.append(*name + QStringLiteral(": ") + error.localizedDescription());
            }
            continue;
        }
        // Unlike directories, files need the window for their copy and are passed over without
        // one.
        if (!main)
            continue;
        const std::optional<QUrl> destination =
            main->copyIntoFolder(folder, QUrl::fromLocalFile(QDir(info.absolutePath()).filePath(*name)));
        // A copy that failed was shown by its own alert, which does not wait.
        if (!destination)
            continue;
        // A returned destination alone does not count as success; the file must also be found
        // there.
        if (QFileInfo::exists(destination->toLocalFile()))
            ++copied;
        else
            errors.append(tr("\"%1\" could not be copied").arg(*name));
    }
    if (!errors.isEmpty())
        alert(tr("Some items could not be copied"), errors.join(QLatin1Char('\n')));
    // One copied item is enough for the drop to count as done, even when others failed.
    return copied > 0;
}

} // namespace

// Does nothing without a window, a folder or notes. `host` itself is tested first, because calling
// an empty std::function throws.
void SidebarModel::moveNotes(const QList<std::shared_ptr<Note>> &notes, const std::shared_ptr<Project> &folder) {
    if (SidebarHost *main = host ? host() : nullptr; main && folder && !notes.isEmpty())
        main->moveNotesTo(notes, folder);
}

std::shared_ptr<Project> SidebarModel::targetFolder(const std::optional<SidebarEntry> &entry) {
    if (!entry)
        return nullptr;
    if (const auto *folder = std::get_if<std::shared_ptr<Project>>(&*entry))
        return *folder;
    const auto *item = std::get_if<std::shared_ptr<SidebarItem>>(&*entry);
    if (!item || !*item)
        return nullptr;
    // The inbox row stands for whatever folder the storage has as its default at this moment, not
    // for the row's own `project`.
    if ((*item)->type == SidebarItemType::Inbox)
        return Storage::shared().getDefault();
    return (*item)->project;
}

// A folder payload is judged by its place among its siblings, anything else by the row it hovers
// over. A note payload that is not this library's can still pass as outside files when it carries
// URLs.
bool SidebarModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &parent) const {
    if (!data)
        return false;
    // A folder payload decides, whatever else the drag carries.
    if (data->hasFormat(PasteboardType::project)) {
        const auto folder = draggedFolder(*data);
        return folder && canDropFolder(*folder, row, parent);
    }
    const ReadDrag read = readDrag(*data);
    if (!read.drag.libraryNotes && !data->hasUrls())
        return false;
    return SidebarDropRules::forItems(read.drag, entry(parent), row) != SidebarDropRules::Operation::none;
}

// The check is repeated here because the rows may have changed since the drag last hovered. Then
// the payload picks the path: a folder is reordered, library notes are tagged, trashed or moved,
// and other URLs are copied.
bool SidebarModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                const QModelIndex &parent) {
    if (!m_items || !canDropMimeData(data, action, row, column, parent))
        return false;
    if (data->hasFormat(PasteboardType::project))
        return host && host() && dropFolder(draggedFolder(*data), row, parent);
    SidebarHost *main = host ? host() : nullptr;
    const auto target = entry(parent);
    const ReadDrag read = readDrag(*data);
    // Tags come first because targetFolder() gives none for a tag row, and the drop would be
    // refused further down.
    if (read.drag.libraryNotes) {
        if (const auto tagRow = tag(parent))
            return dropNotesOnTag(main, *tagRow, read.notes);
    }
    const auto folder = targetFolder(target);
    const auto *item = target ? std::get_if<std::shared_ptr<SidebarItem>>(&*target) : nullptr;
    // The row's type counts by itself, so the trash row works even when it has no folder; the
    // folder's own isTrash covers the other rows.
    const bool trashRow = item && *item && (*item)->type == SidebarItemType::Trash;
    if (read.drag.libraryNotes) {
        if (trashRow || (folder && folder->isTrash))
            return dropNotesInTrash(main, read.notes);
        if (!folder)
            return false;
        // Only hands the request to the window; the drop counts as accepted whatever comes of it.
        moveNotes(read.notes, folder);
        return true;
    }
    if (!folder)
        return false;
    return copyOutside(main, data->urls(), folder);
}
