// Files and pages brought into a note: chosen in a dialog, pasted or dropped files copied into
// the note's attachment folder, web pages downloaded for their title; and the context menu.
#include "app/View/EditTextView.h"

#include "app/Helpers/NetworkSession.h"
#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/TextDecoding.h"
#include "core/TextStorage.h"
#include "core/TextUndoStack.h"
#include "core/WebPageTitle.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QMenu>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent>

#include <memory>

namespace {

// The limit itself is still allowed, as every test below is a strict greater-than: 1,048,576 bytes
// pass and 1,048,577 do not.
constexpr qint64 maximumPageSize = 1024 * 1024;
// Qt counts this as time without any bytes moving, so a slow page that keeps sending may take
// longer than 15 seconds in all.
constexpr int pageTimeoutMs = 15000;

} // namespace

// Bytes that do not decode give no title, with no second try in another encoding, so a caller
// cannot tell them from a page without one.
std::optional<QString> EditTextView::getHTMLTitle(const QByteArray &data) {
    const std::optional<QString> text = decodeStrictUtf8(data);
    return text ? extractTitle(*text) : std::nullopt;
}

// The completion gets either the data with an empty message, or no data and the reason. The
// network handlers hang on the reply, not on the view, so a completion has to make sure itself
// that what it uses is still there.
void EditTextView::fetchDataFromURL(const QUrl &url, FetchCompletion completion) {
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        // Posted through the event loop, so a refusal never reaches the caller before this call
        // has returned.
        QTimer::singleShot(0, this, [completion] { completion(std::nullopt, QStringLiteral("Only web pages are downloaded.")); });
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(pageTimeoutMs);
    QNetworkReply *reply = networkSession().get(request);
    // A page larger than a title needs is not read on.
    const auto tooLarge = std::make_shared<bool>(false);
    // The total is -1 while the server has not told the length, and then only the received bytes
    // count. A declared length over the limit ends the download at the first signal.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        if (received > maximumPageSize || total > maximumPageSize) {
            *tooLarge = true;
            // abort() emits finished before it returns, so the flag has to be set first for the
            // handler below to see it.
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, reply, [reply, completion, tooLarge] {
        // The reply is still emitting its own signal here, so it may only be deleted later.
        reply->deleteLater();
        // Asked before the error, because an aborted reply also carries one and its text would
        // hide the real reason.
        if (*tooLarge) {
            completion(std::nullopt, QStringLiteral("The page is larger than 1 MiB."));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            completion(std::nullopt, reply->errorString());
            return;
        }
        const QByteArray data = reply->readAll();
        // The bytes themselves are measured too, so the limit does not rest on a progress signal
        // having come in time.
        if (data.size() > maximumPageSize) {
            completion(std::nullopt, QStringLiteral("The page is larger than 1 MiB."));
            return;
        }
        completion(data, QString());
    });
}

// Copies the files on a worker thread and calls done back on the view's thread. The list given to
// done has one entry per file in the order of files, empty where the copy failed. Without a note,
// or when another note is open by the end, done is not called.
void EditTextView::attachFiles(const QList<QUrl> &files, std::function<void(const QList<AttributedString> &)> done) {
    const std::shared_ptr<Note> target = note;
    if (!target)
        return;
    using Stored = QList<std::optional<std::pair<QString, QUrl>>>;
    auto *watcher = new QFutureWatcher<Stored>(this);
    connect(watcher, &QFutureWatcher<Stored>::finished, this, [this, watcher, target, done] {
        watcher->deleteLater();
        const Stored stored = watcher->result();
        // The view may have moved to another note while the copies ran; the captured pointer keeps
        // the first note alive until then.
        if (note != target) {
            // Nothing will show them: no file is left behind unlinked.
            for (const auto &file : stored)
                if (file)
                    QFile::remove(file->second.toLocalFile());
            return;
        }
        QList<AttributedString> attachments;
        for (const auto &file : stored)
            attachments.append(file ? makeAttachmentString(file->second, QString(), file->first) : AttributedString());
        done(attachments);
    });
    watcher->setFuture(QtConcurrent::run([files, target] {
        Stored stored;
        // This runs off the view's thread, so it works on the captured list and note and touches
        // nothing of the view.
        for (const QUrl &file : files)
            stored.append(target->saveCopy(file.toLocalFile(), file.fileName()));
        return stored;
    }));
}

void EditTextView::insertFileOrImage() {
    if (!note || !isEditable())
        return;
    auto *dialog = new QFileDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    connect(dialog, &QFileDialog::accepted, this, [this, dialog] {
        const QList<QUrl> chosen = dialog->selectedUrls();
        // Counted from the files chosen, not from those copied: with two chosen and one failed,
        // the other still gets three line breaks.
        attachFiles(chosen, [this, several = chosen.size() > 1](const QList<AttributedString> &attachments) {
            for (const AttributedString &attachment : attachments) {
                if (attachment.isEmpty())
                    continue;
                AttributedString text = attachment;
                text.append(AttributedString(several ? QStringLiteral("\n\n\n") : QStringLiteral("\n\n")));
                insertPasted(text);
            }
            reloadNoteRow();
        });
    });
    // open() returns at once and the choice arrives through accepted, so the dialog lives on the
    // heap and deletes itself on closing.
    dialog->open();
}

void EditTextView::contextMenuEvent(QContextMenuEvent *event) {
    QMenu *menu = createStandardContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The editor's own commands: the note's history, and copies that keep images and tasks.
    const std::pair<const char *, void (EditTextView::*)()> commands[] = {
        {"edit-cut", &EditTextView::cut},
        {"edit-copy", &EditTextView::copy},
        {"edit-paste", &EditTextView::paste},
    };
    for (const auto &[name, command] : commands) {
        // Qt gives its standard actions these object names. An entry the menu does not have is
        // passed over.
        if (QAction *item = menu->findChild<QAction *>(QLatin1String(name))) {
            // Without this the text edit's own slot would run besides the editor's command, and
            // one click would paste twice.
            item->disconnect(SIGNAL(triggered(bool)));
            connect(item, &QAction::triggered, this, command);
        }
    }
    TextUndoStack *stack = m_textStorage ? m_textStorage->undoStack() : nullptr;
    const std::pair<const char *, bool> history[] = {{"edit-undo", true}, {"edit-redo", false}};
    for (const auto &[name, undo] : history) {
        QAction *item = menu->findChild<QAction *>(QLatin1String(name));
        if (!item)
            continue;
        item->disconnect(SIGNAL(triggered(bool)));
        // Qt enabled the entry by the document's own history; the note's stack decides instead.
        item->setEnabled(stack && !isReadOnly() && (undo ? stack->canUndo() : stack->canRedo()));
        connect(item, &QAction::triggered, this, [this, undo] {
            // Looked up again on the click, because the menu does not block and the storage may
            // have changed since it opened.
            if (TextUndoStack *current = m_textStorage ? m_textStorage->undoStack() : nullptr) {
                current->setTarget(m_textStorage.get());
                undo ? current->undo() : current->redo();
            }
        });
    }
    if (QAction *pasteItem = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
        auto *plain = new QAction(tr("Paste as Plain Text"), menu);
        plain->setObjectName(QStringLiteral("pasteAsPlainText"));
        plain->setEnabled(pasteItem->isEnabled());
        connect(plain, &QAction::triggered, this, &EditTextView::pasteAsPlainText);
        const QList<QAction *> items = menu->actions();
        const qsizetype at = items.indexOf(pasteItem);
        // When Paste is the last entry, value() gives null for the index past the end, and
        // insertAction() with null appends.
        menu->insertAction(items.value(at + 1), plain);
    }
    menu->popup(event->globalPos());
}
