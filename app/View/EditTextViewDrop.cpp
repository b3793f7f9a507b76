// Drops on the editor: text moved inside it, notes from the list (a wiki link), and URLs (web
// pages as titled links, files as attachments).
#include "app/View/EditTextView.h"

#include "app/View/NotesTableView.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/Extensions/PasteboardType.h"
#include "core/Extensions/UrlPaths.h"
#include "core/TextStorage.h"
#include "core/TextUndoStack.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// A page title as link text: brackets and backslashes would end or bend the link.
QString escapedLinkText(const QString &text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // "a[1]" becomes "a\[1\]", so the link text still ends at the bracket that handleURLs()
        // adds.
        if (c == u'[' || c == u']' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

// Only these schemes have a page title fetched for them; in handleURLs() another address that is
// not a local file leaves its place empty.
bool isWeb(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

} // namespace

// A drag over the editor is an edit on its way: a note short enough is all put in first, so
// the drop is taken as when the note was filled in one turn.
void EditTextView::dragEnterEvent(QDragEnterEvent *event) {
    fillRestNow();
    QTextEdit::dragEnterEvent(event);
}

void EditTextView::dragMoveEvent(QDragMoveEvent *event) {
    const QMimeData *data = event->mimeData();
    if (data && data->hasFormat(PasteboardType::note)) {
        // The caret follows the pointer, so the user sees where the link will go.
        setTextCursor(cursorForPosition(event->position().toPoint()));
        // Accepted here without asking the base class, which knows nothing of the note format.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QTextEdit::dragMoveEvent(event);
}

void EditTextView::dropEvent(QDropEvent *event) {
    const QMimeData *data = event->mimeData();
    // The handlers below use the note and the storage without testing them, so both must be there
    // before any is called.
    if (!note || !m_textStorage || !data || isReadOnly()) {
        event->ignore();
        return;
    }
    qsizetype position = cursorForPosition(event->position().toPoint()).position();
    const TextRange selection = selectedRange();
    // handleAttributedText() removes the selection first, so a position after it has to move back.
    // With a selection at 5 of length 10, a drop at 20 becomes 10, one at 8 becomes 5, and one at
    // 3 stays.
    if (position >= selection.location && !selection.isEmpty())
        position = std::max(selection.location, position - selection.length);
    const TextRange at(position, 0);
    // The first handler that returns true ends the chain. handleAttributedText() has to be first,
    // as the position was worked out for the text without its selection.
    if (handleAttributedText(*data, at) || handleNoteReference(*data, at) || handleURLs(*data, at)) {
        // Text dragged within the editor counts as moved, anything from elsewhere as copied.
        event->setDropAction(event->source() == viewport() || event->source() == this ? Qt::MoveAction : Qt::CopyAction);
        event->accept();
        return;
    }
    QTextEdit::dropEvent(event);
}

// The range is expected in positions that hold once the selection is gone, as dropEvent() prepares
// it.
bool EditTextView::handleAttributedText(const QMimeData &data, TextRange replacementRange) {
    // The selection goes whatever is dropped: the drop takes its place.
    const TextRange selection = selectedRange();
    if (!selection.isEmpty()) {
        insertText(AttributedString(), selection);
        setSelectedRange(TextRange(selection.location, 0));
    }
    const std::optional<AttributedString> text = ownText(data);
    if (!text)
        return false;
    const qsizetype location = std::min(replacementRange.location, m_textStorage->length());
    setSelectedRange(TextRange(location, 0));
    insertPasted(*text);
    // Leaves the dropped text selected, so it can be dragged again at once.
    setSelectedRange(TextRange(location, text->length()));
    return true;
}

// False in each early case lets dropEvent() try the URLs next. Of several dragged notes, the first
// alone is linked.
bool EditTextView::handleNoteReference(const QMimeData &data, TextRange replacementRange) {
    if (!data.hasFormat(PasteboardType::note))
        return false;
    const QList<QUrl> urls = PasteboardType::decodeUrls(data.data(PasteboardType::note));
    if (urls.isEmpty())
        return false;
    const std::shared_ptr<Note> dropped = storage.getBy(urls.first(), false);
    if (!dropped)
        return false;
    const AttributedString link(QStringLiteral("[[") + dropped->title() + QStringLiteral("]]"), typingAttributes());
    // Put off until the drop event is over. The timer is tied to the editor and dies with it, and
    // the link is dropped if another note is shown by then.
    QTimer::singleShot(0, this, [this, link, replacementRange, shown = note] {
        if (note != shown)
            return;
        setFocus(Qt::OtherFocusReason);
        insertNamed(link, replacementRange, tr("Insert Note Reference"));
    });
    return true;
}

// Each URL has a numbered place, filled whenever its result comes in. The last result to arrive
// joins the places in the order of the URLs, so a slow page does not change the order. True is
// returned before anything is inserted.
bool EditTextView::handleURLs(const QMimeData &data, TextRange replacementRange) {
    const QList<QUrl> urls = data.urls();
    if (urls.isEmpty())
        return false;
    if (m_textStorage)
        note->saveAttributed(m_textStorage->attributedString());

    // Shared by all the callbacks and alive until the last of them is gone. A part without a value
    // is a URL that gave nothing.
    struct Drop {
        std::vector<std::optional<AttributedString>> parts;
        qsizetype waiting = 0;
    };
    auto drop = std::make_shared<Drop>();
    drop->parts.resize(urls.size());
    // Every URL must lead to exactly one finish() call, also when it fails; one call too few and
    // nothing is ever inserted.
    drop->waiting = urls.size();
    const QPointer<EditTextView> self(this);
    // Holding the note keeps it alive, so the later comparison cannot match a new note at the same
    // address.
    const std::shared_ptr<Note> target = note;
    const auto finish = [self, drop, target, replacementRange] {
        // The count goes down first, even if the editor is gone, and the editor is tested before
        // its note is read.
        if (--drop->waiting > 0 || !self || self->note != target)
            return;
        AttributedString joined;
        // With three URLs and the middle one failed, the result is the first part, a blank line
        // and the third part.
        for (std::size_t i = 0; i < drop->parts.size(); ++i) {
            if (!drop->parts[i])
                continue;
            joined.append(*drop->parts[i]);
            if (i + 1 < drop->parts.size())
                joined.append(AttributedString(QStringLiteral("\n\n")));
        }
        self->setFocus(Qt::OtherFocusReason);
        self->insertNamed(joined, replacementRange, tr("Insert URLs"));
        self->reloadNoteRow();
    };

    QList<QUrl> files;
    // Maps a file's index in the file list to its place among all URLs: for a page and then two
    // files it holds 1 and 2.
    std::vector<std::size_t> fileSlots;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        const QUrl &url = urls[i];
        if (url.isLocalFile()) {
            files.append(url);
            fileSlots.push_back(std::size_t(i));
            continue;
        }
        if (!isWeb(url)) {
            // The place stays empty but still has to be counted; the timer keeps a possible
            // insertion out of the drop event.
            QTimer::singleShot(0, this, finish);
            continue;
        }
        // Taken now, so the link looks like the text at the time of the drop, not at the time the
        // page answers.
        const AttributedString::Attributes attributes = typingAttributes();
        fetchDataFromURL(url, [drop, finish, url, attributes, i](const std::optional<QByteArray> &bytes, const QString &) {
            if (bytes) {
                // An empty title would leave nothing to click.
                QString title = getHTMLTitle(*bytes).value_or(QString());
                if (title.isEmpty())
                    title = lastPathComponent(url);
                drop->parts[std::size_t(i)] =
                    AttributedString(u'[' + escapedLinkText(title) + QStringLiteral("](") +
                                         QString::fromUtf8(url.toEncoded()) + u')',
                                     attributes);
            }
            finish();
        });
    }
    if (!files.isEmpty()) {
        attachFiles(files, [drop, finish, fileSlots](const QList<AttributedString> &attachments) {
            for (qsizetype at = 0; at < attachments.size(); ++at) {
                if (!attachments[at].isEmpty())
                    drop->parts[fileSlots[std::size_t(at)]] = attachments[at];
            }
            // A second loop, because the last finish() reads all the parts, so they must all be
            // stored before it. The count comes out right only with one entry for each file.
            for (qsizetype at = 0; at < attachments.size(); ++at)
                finish();
        });
    }
    return true;
}

void EditTextView::insertNamed(const AttributedString &text, TextRange range, const QString &name) {
    if (!m_textStorage)
        return;
    // The insertion may come long after the drop, when the text can be shorter: a range at 50 in a
    // text of 30 moves to 30 with length 0.
    range.location = std::min(range.location, m_textStorage->length());
    range.length = std::min(range.length, m_textStorage->length() - range.location);
    TextUndoStack *stack = m_textStorage->undoStack();
    // The macro makes the insertion a single undo step under the given name; without a stack the
    // text goes in all the same.
    if (stack)
        stack->beginMacro(name);
    insertText(text, range);
    if (stack)
        stack->endMacro();
    setSelectedRange(TextRange(range.location + text.length(), 0));
}

void EditTextView::reloadNoteRow() {
    if (EditorHost *main = viewDelegate; main && note)
        main->reloadRow(note);
}
