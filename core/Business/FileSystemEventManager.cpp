/*
 * Turns file watcher events into changes of the note registry and of the main window's views.
 * route sorts each event: folder events go to handleDirEvents, ".encrypt" files to
 * loadEncryptionStatus, and note events end in an import, a reload or a removal. Since events may
 * arrive late or in pairs, handlers check what is on disk now and what the registry holds. The
 * views are reached only through post, which queues work for the main thread. start watches the
 * stored folder list, so restart renews that list first.
 */
#include "core/Business/FileSystemEventManager.h"

#include "core/Business/FileEventViews.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttachmentNoteContext.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/Extensions/DateExtensions.h"
#include "core/Extensions/ExistsAt.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlPaths.h"
#include "core/MainQueue.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "platform/AtomicFile.h"
#include "platform/FileWatcher.h"
#include "platform/Log.h"
#include "platform/NullFileVersionProvider.h"



namespace {


bool isItem(const FileWatcherEvent &event) {
    return event.fileChange() || event.dirChange();
}

// Decoded, so that a folder called "My Notes" is compared under that name and not as "My%20Notes".
QString parentPath(const QUrl &url) {
    return deletingLastPathComponent(url).path(QUrl::FullyDecoded);
}

// The views, when the main window still has them, for work posted to the main thread.
void post(const std::weak_ptr<FileEventViews> &delegate, std::function<void(FileEventViews &)> work) {
    // The weak pointer is locked when the work runs, not when it is queued: work that outlives the
    // window is dropped, and the views stay alive during the call.
    MainQueue::async([delegate, work = std::move(work)] {
        if (const auto views = delegate.lock())
            work(*views);
    });
}

} // namespace

// The files directly inside a bundle whose events count as events of the bundle; handleTextBundle
// does the mapping.
const QStringList FileSystemEventManager::textBundleItems = {
    QStringLiteral("text.markdown"), QStringLiteral("text.md"), QStringLiteral("text.txt"),
    QStringLiteral("info.json")};

// Nothing is watched until start is called. Without a version provider a NullFileVersionProvider
// takes its place, so m_conflicts has one in either case.
FileSystemEventManager::FileSystemEventManager(Storage &storage, std::shared_ptr<FileEventViews> delegate,
                                               std::shared_ptr<FileVersionProvider> versions)
    : m_storage(storage), m_delegate(delegate), m_observedFolders(storage.getProjectPaths()),
      m_conflicts(versions ? std::move(versions) : std::make_shared<NullFileVersionProvider>()) {}

FileSystemEventManager::~FileSystemEventManager() {
    // First, while everything its callbacks use is still there.
    m_watcher.reset();
}

// Returns a copy made under the lock, so a caller works with one consistent list even if
// reloadObservedFolders replaces it meanwhile.
QStringList FileSystemEventManager::observedFolders() const {
    const std::lock_guard lock(m_foldersLock);
    return m_observedFolders;
}

void FileSystemEventManager::start() {
    // The old watcher stops when it goes, so at most one stream is live.
    m_watcher = std::make_unique<FileWatcher>(observedFolders(), [this](const FileWatcherEvent &event) { route(event); });
    // Set before the watcher starts, so no overflow goes unheard. m_reconcile is looked up at each
    // overflow, and without one nothing happens.
    m_watcher->setOverflowCallback([this] {
        if (m_reconcile)
            m_reconcile();
    });
    m_watcher->start();
}

void FileSystemEventManager::restart() {
    if (m_watcher)
        m_watcher->stop();
    reloadObservedFolders();
    start();
}

void FileSystemEventManager::reloadObservedFolders() {
    // Fetched before the lock is taken, so the lock covers only the swap and is not held while the
    // storage works.
    QStringList paths = m_storage.getProjectPaths();
    const std::lock_guard lock(m_foldersLock);
    m_observedFolders = std::move(paths);
}

void FileSystemEventManager::setReconciliation(std::function<void()> reconcile) {
    m_reconcile = std::move(reconcile);
}

void FileSystemEventManager::resolveConflict(const QUrl &url) {
    // A file the registry does not know still gets its conflict copies; there is just no editor to
    // refill.
    const auto note = m_storage.getBy(url);
    m_conflicts.resolveConflict(url, [this, note] {
        if (note)
            post(m_delegate, [note](FileEventViews &views) { views.refillEditors(note); });
    });
}

void FileSystemEventManager::route(const FileWatcherEvent &event) {
    if (event.path.isEmpty() || !event.path.startsWith(u'/'))
        return;
    const QUrl url = QUrl::fromLocalFile(event.path);
    if (!url.isValid())
        return;

    // A bundle is a folder on disk but a note here: a folder event for "/n/A.textbundle" goes on
    // as a note event, one for "/n/Work" is handled as a folder.
    if (!event.path.contains(QLatin1String(".textbundle")) && event.dirChange()) {
        handleDirEvents(event);
        return;
    }
    // Our own saves pass through a hidden file beside the note; it is never a note itself.
    if (AtomicFile::isTemporaryName(lastPathComponent(url)))
        return;
    if (lastPathComponent(url) == QLatin1String(".encrypt")) {
        loadEncryptionStatus(url);
        return;
    }
    // A file that is gone can no longer be told to be text by its content: a note the registry
    // holds is let go of whatever its name.
    if (!Storage::isValidNote(url) && !m_storage.getBy(url))
        return;
    // A file back at its place by the time the event is handled, as after a move back, stays.
    if (event.removed() && isItem(event) && !existsFollowingLinks(event.path)) {
        const auto note = m_storage.getBy(url);
        if (!note)
            return;
        // No return follows: the checks on disk further down decide whether anything is left to do
        // for this event.
        removeNote(note);
    }

    // The checks above need the path as reported; from here on an event inside a bundle stands for
    // the whole bundle.
    const QUrl noteUrl = handleTextBundle(url);
    const QStringList folders = observedFolders();
    if (UserDefaultsManagement::automaticConflictsResolution()) {
        if (const auto note = m_storage.getBy(noteUrl))
            resolveConflict(note->url());
    }
    // Tested before the created flag, so an event carrying both is settled by moveHandler, which
    // can tell a departure from an arrival.
    if (event.renamed() && isItem(event)) {
        moveHandler(noteUrl, folders);
        return;
    }
    if (!hasArrived(noteUrl, folders))
        return;
    // A new bundle can come in through a file inside it: the created event of
    // "/n/A.textbundle/text.md" imports "/n/A.textbundle". The event of the bundle's folder is no
    // file change and only reloads a note already known.
    if (event.created() && event.fileChange()) {
        importNote(noteUrl);
    } else if (isItem(event)) {
        if (const auto note = m_storage.getBy(noteUrl))
            reloadNote(note);
    }
}

// Both tests are needed: a plain note "/n/text.md" has a listed name but no bundle in its path,
// and an image in a bundle has no listed name. Both come back unchanged.
QUrl FileSystemEventManager::handleTextBundle(const QUrl &url) {
    if (textBundleItems.contains(lastPathComponent(url)) && url.path().contains(QLatin1String(".textbundle")))
        return deletingLastPathComponent(url);
    return url;
}

bool FileSystemEventManager::hasArrived(const QUrl &url, const QStringList &pathList) const {
    // The parent must itself be in the list; a file deeper down, in a folder that is not listed,
    // has not arrived.
    return existsFollowingLinks(url.toLocalFile()) && Storage::isValidNote(url) && pathList.contains(parentPath(url));
}

void FileSystemEventManager::handleDirEvents(const FileWatcherEvent &event) {
    if (event.path.contains(QLatin1String("Trash")))
        return;
    const QUrl folderUrl = QUrl::fromLocalFile(event.path);
    const auto project = m_storage.getProjectBy(folderUrl);
    if (folderUrl.path().contains(QLatin1String("/.")))
        return;

    // Only the views are asked to remove the project; the lambda's shared pointer keeps it alive
    // until they do.
    const auto removeFolder = [this, project] {
        post(m_delegate, [project](FileEventViews &views) { views.removeRows({project}, true); });
    };
    Storage *storage = &m_storage;
    // The storage insert is part of the posted work, so the registry gains the folder on the main
    // thread, right before its sidebar rows appear.
    const auto addFolder = [this, storage, folderUrl] {
        post(m_delegate, [storage, folderUrl](FileEventViews &views) {
            // Made and removed again before this ran: the removal found no folder to take away.
            if (!existsFollowingLinks(folderUrl.toLocalFile()))
                return;
            if (const auto added = storage->insert(folderUrl, false, false))
                views.insertRows(*added);
        });
    };

    // Comes before the kind of event is looked at: a hidden folder is never added, and a known
    // project that became hidden leaves the sidebar.
    if (isHidden(folderUrl)) {
        if (project)
            removeFolder();
        return;
    }
    bool isDirectory = false;
    // A rename is reported without saying which end of it this path is, so the disk decides: known
    // and gone is removed, unknown and now a directory is added, known and still there is left
    // alone.
    if (event.renamed()) {
        if (project) {
            if (!existsFollowingLinks(event.path))
                removeFolder();
        } else if (existsFollowingLinks(event.path, &isDirectory) && isDirectory) {
            addFolder();
        }
    } else if (event.removed()) {
        if (project)
            removeFolder();
    } else if (event.created() || hasNonHiddenBit(folderUrl)) {
        addFolder();
    }
}

// Moving "a.md" to "b.md" within a listed folder gives two cases: "a.md" is known but no longer
// there and is removed, "b.md" is there but unknown and is imported. A note both known and present
// is refreshed by renameNote; a path that is neither is ignored.
void FileSystemEventManager::moveHandler(const QUrl &url, const QStringList &pathList) {
    const bool arrived = hasArrived(url, pathList);
    const auto note = m_storage.getBy(url);
    if (note && arrived)
        renameNote(note);
    else if (note)
        removeNote(note);
    else if (arrived)
        importNote(url);
}

void FileSystemEventManager::focusImported(const std::shared_ptr<Note> &note) {
    post(m_delegate, [delegate = m_delegate, note](FileEventViews &views) {
        // The completion may run later than this work, so it locks the delegate again instead of
        // keeping `views`. The focus request is cleared there even if the window is gone, so it is
        // served only once.
        views.updateTable([delegate, note] {
            if (const auto again = delegate.lock())
                again->setSelected(note);
            UserDataService::instance().setFocusOnImport(std::nullopt);
        });
    });
}

void FileSystemEventManager::importNote(const QUrl &url) {
    // Leaves a URL that route has already mapped as it is, since a bundle's own name is not among
    // textBundleItems.
    const QUrl noteUrl = handleTextBundle(url);
    auto &focus = UserDataService::instance();
    // A created event for a note already registered must not add it twice: the note is focused or
    // reloaded instead.
    if (const auto known = m_storage.getBy(noteUrl)) {
        if (focus.focusOnImport() && known->url() == *focus.focusOnImport())
            focusImported(known);
        else
            reloadNote(known);
        return;
    }
    const auto note = m_storage.importNote(noteUrl);
    if (!note)
        return;
    Storage *storage = &m_storage;
    post(m_delegate, [storage, note](FileEventViews &views) {
        // Read when the work runs, not when the event came. If the awaited note is registered by
        // then, rebuilding the whole list replaces the single row insert below; otherwise the new
        // note just gets its row.
        const auto &focusOnImport = UserDataService::instance().focusOnImport();
        if (focusOnImport) {
            if (const auto focused = storage->getBy(*focusOnImport)) {
                views.updateTable([&views, focused] {
                    views.setSelected(focused);
                    UserDataService::instance().setFocusOnImport(std::nullopt);
                });
                return;
            }
        }
        // A note in the trash is registered but gets no row here.
        if (!note->isTrash())
            views.insertRows({note});
    });
}

void FileSystemEventManager::renameNote(const std::shared_ptr<Note> &note) {
    const auto &focus = UserDataService::instance().focusOnImport();
    if (focus && note->url() == *focus)
        focusImported(note);
    else
        reloadNote(note);
}

void FileSystemEventManager::removeNote(const std::shared_ptr<Note> &note) {
    Log::line(QStringLiteral("QRWatcher remove note: \"") + note->name() + u'"');
    // The file is gone already: only the registry lets go of the note.
    m_storage.removeNotes({note}, false, false);
    // The captured pointer keeps the note alive for the row removal after the registry has dropped
    // it.
    post(m_delegate, [note](FileEventViews &views) {
        if (views.hasNoteRows())
            views.removeRows({note}, true);
    });
}

// Two independent refreshes: a newer modification date reloads the text, a different creation date
// renews the date and preview. If either date cannot be read, the note is left untouched.
void FileSystemEventManager::reloadNote(const std::shared_ptr<Note> &note) {
    // A save under way: the events are its own write.
    if (note->isBlocked() || note->container() == NoteContainer::encryptedTextPack)
        return;
    const auto modified = note->getFileModifiedDate();
    if (!modified)
        return;
    const auto created = note->getFileCreationDate();
    if (!created)
        return;

    // Strictly newer: once the date is recorded, further events for the same write find it equal
    // and do not read the text again.
    if (isGreaterThan(*modified, note->modifiedLocalAt())) {
        note->setModifiedLocalAt(*modified);
        note->setCacheHash(std::nullopt);
        std::optional<AttributedString> text = note->getContent();
        if (!text)
            return;
        AttachmentNoteContext context;
        context.folderUrl = note->project()->url;
        context.noteUrl = note->getURL();
        context.isTextBundle = note->isTextBundle();
        context.isEncrypted = note->isEncrypted();
        loadImagesAndFiles(*text, context);
        loadTasks(*text);
        // An unlocked pack changed elsewhere: open it again with the password it was opened with.
        if (pathExtension(note->url()) == QLatin1String("etp")) {
            // Without a stored password, or when unLock fails, the text read from the file above
            // is kept.
            if (const std::optional<QString> password = note->password(); password && note->unLock(*password))
                text = note->content();
        }
        note->setContent(*text);
        // The old text's code blocks would hide or invent tags in the new one.
        note->setCodeBlockRangesCache(std::nullopt);

        // Takes no text, so it has to follow setContent and the cache reset. The pair holds the
        // added tags first, then the removed ones.
        const auto tagChanges = note->scanContentTags();
        const QStringList removed = tagChanges.second;
        if (!tagChanges.first.isEmpty())
            post(m_delegate, [note](FileEventViews &views) { views.insertTags(note); });
        if (!removed.isEmpty())
            post(m_delegate, [removed](FileEventViews &views) { views.removeTags(removed); });
        post(m_delegate, [note](FileEventViews &views) {
            views.reloadRow(note);
            views.reSort(note);
        });
        post(m_delegate, [note](FileEventViews &views) { views.refillEditors(note); });
    }

    if (!note->creationDate() || *note->creationDate() != *created) {
        note->setCreationDate(std::optional<QDateTime>(*created));
        note->loadPreviewInfo();
        post(m_delegate, [note](FileEventViews &views) {
            views.reloadDate(note);
            views.reSort(note);
        });
    }
}

// The mere presence of the ".encrypt" file marks its folder's project as encrypted, so its
// creation and its removal both come through here.
void FileSystemEventManager::loadEncryptionStatus(const QUrl &url) {
    const auto project = m_storage.getProjectBy(deletingLastPathComponent(url));
    if (!project)
        return;
    const bool wasEncrypted = project->isEncrypted;
    project->isEncrypted = existsFollowingLinks(url.toLocalFile());
    post(m_delegate, [project, wasEncrypted](FileEventViews &views) {
        // Done before the selection is looked at, so the password is dropped even when no project
        // is selected.
        if (wasEncrypted && !project->isEncrypted)
            project->password.reset();
        const auto selected = views.getSelectedProject();
        if (!selected)
            return;
        views.reloadItem(project);
        // The sidebar item is reloaded for whichever project changed, but the lock state and the
        // note list belong to the selected one. An encrypted project that is currently unlocked
        // takes the else branch and keeps its editor.
        if (selected->url.path() != project->url.path())
            return;
        if (project->isEncrypted && project->isLocked()) {
            views.enableLockedProject();
            views.clearEditor();
        } else {
            views.disableLockedProject();
        }
        views.updateTable({});
    });
}
