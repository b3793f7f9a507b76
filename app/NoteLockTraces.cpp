#include "app/NoteLockTraces.h"

#include "app/AppDelegate.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowHosts.h"
#include "app/View/EditTextView.h"
#include "app/View/MPreviewContainerView.h"
#include "app/View/MPreviewView.h"
#include "app/View/NotesTableView.h"
#include "app/View/RowThumbnailCache.h"
#include "core/Business/Note.h"
#include "core/Business/NoteAttachment.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

NoteLockTraces::NoteLockTraces(const QList<std::shared_ptr<Note>> &notes) {
    // Typing in a very long note is saved after a pause: what was typed reaches the note before
    // the pack is written, or it would be lost with the lock.
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        for (EditTextView *editor : AppDelegate::getEditTextViews()) {
            if (editor->hasUnsavedTyping() && notes.contains(editor->note))
                editor->saveTypedNow();
        }
    }
    for (const std::shared_ptr<Note> &note : notes) {
        if (!note || note->isEncryptedAndLocked())
            continue;
        Taken taken{note, note->tags(), !note->isEncrypted(), {}, {}};
        if (taken.wasPlain) {
            note->loadPreviewInfo();
            for (const QUrl &image : note->imageUrl().value_or(QList<QUrl>())) {
                if (const std::optional<QString> key = RowThumbnailCache::key(image))
                    taken.rowThumbnailKeys.append(*key);
                if (const std::optional<QUrl> file = NoteAttachment::getCacheUrl(image, NoteAttachment::thumbnailsFolderName))
                    taken.imageThumbnailFiles.append(file->toLocalFile());
            }
        }
        m_taken.append(std::move(taken));
    }
}

void NoteLockTraces::sweep() const {
    QList<std::shared_ptr<Note>> locked;
    QStringList tags;
    QStringList rowThumbnailKeys;
    for (const Taken &taken : m_taken) {
        if (taken.wasPlain && taken.note->isEncrypted()) {
            // The preview may keep the body it rendered while the note was plain.
            MPreviewView::forgetRenderedBody();
            rowThumbnailKeys += taken.rowThumbnailKeys;
            for (const QString &file : taken.imageThumbnailFiles)
                QFile::remove(file);
        }
        if (taken.note->isEncryptedAndLocked()) {
            locked.append(taken.note);
            tags += taken.tags;
        }
    }
    if (locked.isEmpty() && rowThumbnailKeys.isEmpty())
        return;

    // A render under way is dropped with the page.
    for (EditTextView *editor : AppDelegate::getEditTextViews()) {
        const auto *container = qobject_cast<MPreviewContainerView *>(editor->markdownView.data());
        MPreviewView *preview = container ? container->webView.data() : nullptr;
        if (preview && locked.contains(preview->note.lock()))
            preview->clearPage();
    }
    MainWindowHost *main = mainWindowHost<MainWindowHost>();
    if (NotesTableView *list = main ? main->noteListView() : nullptr) {
        RowThumbnails &thumbnails = list->rowThumbnails();
        if (!locked.isEmpty())
            thumbnails.forgetLocked();
        if (!rowThumbnailKeys.isEmpty())
            thumbnails.cache().forget(rowThumbnailKeys);
    }
    // The notes' own tags are gone with their text: a tag that only they carried leaves.
    if (main && !tags.isEmpty())
        main->removeTags(tags);
}
