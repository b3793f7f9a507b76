// The mouse over the editor: locked notes, copy buttons, checkboxes, links, attachments and the
// pointer's shape. Qt has no nested tracking loop: what happens after the button comes up is
// done in mouseReleaseEvent.
#include "app/View/EditTextView.h"

#include "app/View/LayoutManager.h"
#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/StringUrl.h"
#include "core/Extensions/UrlImageType.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/FileManagerReveal.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace Key = AttributedStringKey;

namespace {

// Turns mouse events into editor actions. mousePressEvent tries its cases in order, from a locked
// note through copy values and checkboxes to links and plain text, and the first that takes the
// press ends it. A press that goes on leaves its point and modifiers in members, and over a link a
// LinkPress as well; mouseMoveEvent uses them to tell a drag from a click, and mouseReleaseEvent
// acts only if there was no drag. A clicked link passes the address, heading and attachment checks
// before handleRegularLink resolves it and opens it by scheme. updatePointer looks at the same
// text attributes to choose the pointer's shape.
const QString openMarker = QStringLiteral("- [ ] ");
// Must stay as long as openMarker: isTodo cuts one slice of that length and compares it with both.
const QString doneMarker = QStringLiteral("- [x] ");
// Clipboard managers keep no history of what carries this.
const QString passwordManagerHint = QStringLiteral("x-kde-passwordManagerHint");

bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

// The text a link value was written as, when it is no absolute URL: a relative URL parsed from
// a link text is that text again.
std::optional<QString> linkText(const QVariant &link) {
    if (link.metaType() == QMetaType::fromType<QString>())
        return link.toString();
    if (link.metaType() == QMetaType::fromType<QUrl>()) {
        const QUrl url = link.toUrl();
        // A URL with a scheme gives no text, so the address and heading checks pass it by and
        // convertToURL returns it as it is.
        if (url.scheme().isEmpty())
            return url.toString();
    }
    return std::nullopt;
}

// Compares exactly, so callers hand in the scheme in lower case.
bool isWebScheme(const QString &scheme) {
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

} // namespace

// The layout is measured from the top of the document, events from the top of the viewport. With
// the vertical bar at 200, a press at y 10 is at 210 in the document.
QPointF EditTextView::documentPoint(const QPointF &viewportPoint) const {
    return viewportPoint + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// --- Pressing and releasing ---

void EditTextView::mousePressEvent(QMouseEvent *event) {
    // Stays true for the whole handler and goes back to its former value on every return.
    const QScopedValueRollback mouse(m_handlingMouseDown, true);
    if (!note)
        return;
    // Checked before the button, so any press on a locked note asks the host to unlock it and none
    // places a caret.
    if (note->container() == NoteContainer::encryptedTextPack) {
        if (host) {
            host->unLock({note});
            if (QLabel *label = host ? host->nonSelectedLabel() : nullptr)
                label->show();
        }
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTextEdit::mousePressEvent(event);
        return;
    }
    const QPointF point = documentPoint(event->position());
    // Returning before m_pressed is set lets the release that follows go straight to QTextEdit,
    // with no click action.
    if (copyAccountValue(point))
        return;
    // Taken before the checkbox is toggled and set again afterwards, so a click on a box does not
    // move the caret.
    const TextRange selection = selectedRange();
    if (handleTodo(point)) {
        setFocus(Qt::MouseFocusReason);
        setSelectedRange(selection);
        // The editor gives the keyboard up after a checkbox.
        clearFocus();
        return;
    }
    dragDetected = false;
    selectingWithMouse = true;
    m_pressed = true;
    // Kept in document coordinates, so scrolling while the button is down does not shift the place
    // that was pressed.
    m_pressPoint = point;
    m_pressModifiers = event->modifiers();
    // selectLinkText reads m_pressPoint, so the members above must be set first. When it takes the
    // press, QTextEdit does not see it.
    if (!selectLinkText(event))
        QTextEdit::mousePressEvent(event);
}

void EditTextView::mouseMoveEvent(QMouseEvent *event) {
    // Without a press that this editor took, a move only sets the pointer's shape.
    if (!(event->buttons() & Qt::LeftButton) || !m_pressed) {
        updatePointer(event->position(), event->modifiers());
        return;
    }
    // Stays set until the next press: going back to the starting point does not turn a drag into a
    // click again.
    if ((documentPoint(event->position()) - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
        dragDetected = true;
    if (!m_linkPress) {
        QTextEdit::mouseMoveEvent(event);
        return;
    }
    // A link press that may not select still counts as dragged once it has moved far enough, and
    // the release then does not follow the link.
    if (!m_linkPress->canDrag || !dragDetected)
        return;
    if (!m_linkPress->dragging) {
        m_linkPress->dragging = true;
        setFocus(Qt::MouseFocusReason);
    }
    const int at = document()->documentLayout()->hitTest(documentPoint(event->position()), Qt::FuzzyHit);
    if (at < 0)
        return;
    ensureCursorVisible();
    // The selection may run either way from the pressed character: pressed at 12, a pointer at 8
    // selects from 8 with length 4, and one at 15 selects from 12 with length 3.
    const qsizetype from = std::min<qsizetype>(at, m_linkPress->index);
    setSelectedRange(TextRange(from, std::max<qsizetype>(at, m_linkPress->index) - from));
}

void EditTextView::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_pressed || event->button() != Qt::LeftButton) {
        QTextEdit::mouseReleaseEvent(event);
        return;
    }
    const QScopedValueRollback mouse(m_handlingMouseDown, true);
    m_pressed = false;
    // Takes the link press out of the member at once, so it is already empty when the click action
    // runs.
    const std::optional<LinkPress> link = std::exchange(m_linkPress, std::nullopt);
    // A press on a link was kept from QTextEdit, so its release is kept from it too.
    if (!link)
        QTextEdit::mouseReleaseEvent(event);
    selectingWithMouse = false;
    refreshConcealedSyntax();
    // Comes before the test for a drag, so both a dragged selection and a caret placed by a click
    // reach the note.
    saveSelectedRange();
    if (dragDetected)
        return;
    // A link is followed with the modifiers held at release, an attachment is opened with those
    // held at the press.
    if (link)
        clicked(link->link, link->index, event->modifiers());
    else
        handleClick(m_pressPoint, m_pressModifiers);
}

// Returns false for plain text and for attachments, which leaves the press to QTextEdit;
// handleClick then deals with the attachment on release.
bool EditTextView::selectLinkText(QMouseEvent *event) {
    if (!m_textStorage || !m_layoutManager)
        return false;
    const std::optional<qsizetype> index = m_layoutManager->characterIndex(m_pressPoint);
    if (!index)
        return false;
    const AttributedString &text = m_textStorage->attributedString();
    const QVariant link = text.attribute(Key::link, *index);
    if (!link.isValid() || text.attribute(Key::attachment, *index).isValid())
        return false;
    // A press on a link never places the caret by itself: a drag selects, a click follows it.
    const bool modified = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // Dragging may select only in an editable note and without Ctrl or Shift.
    m_linkPress = LinkPress{*index, link, isEditable() && !modified, false};
    return true;
}

// --- Copy buttons ---

bool EditTextView::copyAccountValue(const QPointF &point) {
    if (!m_layoutManager)
        return false;
    const std::optional<LayoutManager::AccountValue> value = m_layoutManager->accountValue(point);
    if (!value)
        return false;
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto *mime = new QMimeData;
    mime->setText(value->value);
    if (value->secret)
        mime->setData(passwordManagerHint, QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(mime);
    m_layoutManager->markCopied(value->range);
    if (value->secret) {
        // Qt has no change count: what the clipboard holds must still be what was put there.
        const QString copied = value->value;
        // Holds its own copy of the value. The clipboard is emptied only if both the hint and the
        // text still match, so something copied in the meantime stays.
        auto clear = [copied] {
            QClipboard *clipboard = QGuiApplication::clipboard();
            const QMimeData *now = clipboard->mimeData();
            if (now && now->hasFormat(passwordManagerHint) && now->text() == copied)
                clipboard->clear();
        };
        const auto lifetime = std::chrono::duration_cast<std::chrono::milliseconds>(secretClipboardLifetime);
        // A scheduler that has been set takes the place of the timer. The timer's context is the
        // clipboard and not this editor, so the clearing still happens after the editor is
        // deleted.
        if (m_secretClearScheduler)
            m_secretClearScheduler(lifetime, std::move(clear));
        else
            QTimer::singleShot(lifetime, QGuiApplication::clipboard(), std::move(clear));
    }
    return true;
}

// --- Checkboxes ---

bool EditTextView::isTodo(qsizetype index) const {
    if (!m_textStorage || index < 0 || index >= m_textStorage->length())
        return false;
    const AttributedString &text = m_textStorage->attributedString();
    if (text.attribute(Key::todo, index).isValid())
        return true;
    // Only the marker under the index counts, not one elsewhere in the paragraph.
    const QString &string = text.string();
    // Looks for a marker that starts early enough to cover the index. The markers are six
    // characters long, so for index 12 the starts 7 to 12 are tried, and a marker at 9, which
    // reaches to 14, is found.
    for (qsizetype at = std::max<qsizetype>(0, index - openMarker.length() + 1); at <= index; ++at) {
        const QStringView here = QStringView(string).mid(at, openMarker.length());
        if (here == openMarker || here == doneMarker) {
            bool broken = false;
            for (qsizetype i = at; i < index && !broken; ++i)
                broken = isLineEnd(string.at(i));
            if (!broken)
                return true;
        }
    }
    return false;
}

// In a read-only note this returns false, so the press goes on as one on ordinary text.
bool EditTextView::handleTodo(const QPointF &point) {
    if (!m_layoutManager || !note || !isEditable())
        return false;
    const std::optional<qsizetype> index = m_layoutManager->characterIndex(point);
    if (!index || !isTodo(*index))
        return false;
    toggleTodo(*index);
    // Waits until control is back in the event loop, so the hand is set after anything else the
    // press does to the pointer.
    QTimer::singleShot(0, this, [this] { viewport()->setCursor(Qt::PointingHandCursor); });
    return true;
}

// --- Attachments ---

bool EditTextView::hasAttachment(qsizetype index) const {
    return getAttachment(index).has_value();
}

std::optional<AttachmentDetails> EditTextView::getAttachment(qsizetype index) const {
    if (!m_textStorage || index < 0 || index >= m_textStorage->length())
        return std::nullopt;
    const AttributedString &text = m_textStorage->attributedString();
    if (!text.attribute(Key::attachment, index).isValid())
        return std::nullopt;
    return getMeta(text, index);
}

// Asks only for the attribute, while getAttachment also needs getMeta to yield details. An
// attachment whose details cannot be had therefore still stops a link click in clicked.
bool EditTextView::isAttachmentAtPosition(qsizetype index) const {
    return m_textStorage && index >= 0 && index < m_textStorage->length() &&
           m_textStorage->attributedString().attribute(Key::attachment, index).isValid();
}

void EditTextView::handleClick(const QPointF &point, Qt::KeyboardModifiers modifiers) {
    if (!m_layoutManager)
        return;
    const std::optional<qsizetype> index = m_layoutManager->characterIndex(point);
    if (!index || !hasAttachment(*index))
        return;
    if (modifiers & Qt::ControlModifier)
        openTitleEditor(*index);
    else
        openFileViewer(*index);
}

void EditTextView::openFileViewer(qsizetype index) {
    const std::optional<AttachmentDetails> attachment = getAttachment(index);
    if (!attachment)
        return;
    // Only an image is opened; another file is just shown in the file manager.
    if (isImage(attachment->url))
        QDesktopServices::openUrl(attachment->url);
    else
        showItemsInFileManager({attachment->url});
}

void EditTextView::openTitleEditor(qsizetype index) {
    EditorHost *controller = host;
    const std::optional<AttachmentDetails> attachment = getAttachment(index);
    if (!controller || !attachment)
        return;
    auto *dialog = new QDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("imageTitleEditor"));
    dialog->setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(tr("Please enter image title:"), dialog));
    auto *field = new QLineEdit(dialog);
    field->setFixedSize(290, field->sizeHint().height());
    field->setPlaceholderText(QStringLiteral("All Hail the Crimson King"));
    field->setText(attachment->title);
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    controller->setAlert(dialog);

    // dialog->open() returns at once, so the editor or the host may be gone when the dialog
    // finishes. Both are held by pointers that can be tested.
    const QPointer<EditTextView> self(this);
    const HostPointer<EditorHost> owner(host);
    connect(dialog, &QDialog::finished, this, [self, owner, field, index](int result) {
        // Done for every result, since the dialog deletes itself on closing and the host must not
        // keep a pointer to it.
        if (owner)
            owner->setAlert(nullptr);
        if (!self || result != QDialog::Accepted || !self->m_textStorage || !self->note)
            return;
        const AttributedString &text = self->m_textStorage->attributedString();
        // The text may have changed while the dialog was open, so the index is checked again
        // before it is used.
        if (index >= text.length() || !text.attribute(Key::attachment, index).isValid())
            return;
        TextRange whole;
        // Fills whole with the full run of the attachment attribute, so the title covers the same
        // characters as the attachment.
        text.attribute(Key::attachment, index, &whole);
        self->m_textStorage->addAttribute(Key::attachmentTitle, field->text(), whole);
        self->note->saveContent(self->m_textStorage->attributedString());
    });
    dialog->open();
    // The field is the timer's context, so nothing runs if the dialog has already been deleted.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
}

// --- Links ---

void EditTextView::clicked(const QVariant &onLink, qsizetype at, Qt::KeyboardModifiers modifiers) {
    // The checks run from left to right and the first that returns true ends the click. The
    // attachment check opens nothing itself; it only keeps the link from being followed as well.
    if (handleEmailLink(onLink) || handleAnchorLink(onLink) || isAttachmentAtPosition(at))
        return;
    handleRegularLink(onLink, at, modifiers);
}

bool EditTextView::handleEmailLink(const QVariant &link) {
    static const QRegularExpression email(
        QStringLiteral("^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
                       "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$"),
        QRegularExpression::CaseInsensitiveOption);
    const std::optional<QString> text = linkText(link);
    if (!text || !email.match(*text).hasMatch())
        return false;
    const QUrl url(QStringLiteral("mailto:") + *text);
    if (!url.isValid())
        return false;
    QDesktopServices::openUrl(url);
    return true;
}

bool EditTextView::handleAnchorLink(const QVariant &link) {
    const std::optional<QString> text = linkText(link);
    if (!text || !text->startsWith(u'#') || !m_textStorage)
        return false;
    // "#my-part" is searched for as "# my part". The first match wins, case counts, and a deeper
    // heading such as "## my part" matches too, from its last hash on. When nothing is found the
    // link goes on to handleRegularLink.
    const QString heading = QStringLiteral("# ") + text->mid(1).replace(u'-', u' ');
    const qsizetype found = m_textStorage->string().indexOf(heading);
    if (found < 0)
        return false;
    setSelectedRange(TextRange(found, heading.length()));
    scrollToLocation(found);
    return true;
}

std::optional<QUrl> EditTextView::convertToURL(const QVariant &link) const {
    if (const std::optional<QString> text = linkText(link)) {
        std::optional<QUrl> folder;
        // Relative links are resolved against the note's folder: for a note at /notes/a.md that is
        // /notes. Without a note no folder is passed on.
        if (note)
            folder = note->url().adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
        return createURL(*text, folder);
    }
    if (link.metaType() == QMetaType::fromType<QUrl>())
        return link.toUrl();
    return std::nullopt;
}

bool EditTextView::handleRegularLink(const QVariant &link, qsizetype index, Qt::KeyboardModifiers modifiers) {
    const std::optional<QUrl> url = convertToURL(link);
    // Only web links ask about modifiers and the clickable links setting; file and in-app links go
    // straight to openLinkURL. An empty answer means neither applied, and the link is opened
    // below.
    if (url && isWebScheme(url->scheme().toLower()) && handleURLWithModifiers(*url, index, modifiers).value_or(false))
        return true;
    if (url && openLinkURL(*url))
        return true;
    // Nothing else that a note's text names is opened: the click is a click in the text.
    setFocus(Qt::MouseFocusReason);
    // The press on the link did not place the caret, so it is placed here.
    setSelectedRange(TextRange(index, 0));
    return true;
}

bool EditTextView::openLinkURL(const QUrl &url, const QString &asWritten) {
    // Note text is outside input: only these schemes get anywhere.
    const QString scheme = url.scheme().toLower();
    if (isWebScheme(scheme)) {
        QDesktopServices::openUrl(url);
        return true;
    }
    if (scheme == u"file") {
        // Put off until the current event has been handled; the lambda keeps its own copy of the
        // URL.
        QTimer::singleShot(0, this, [url] { showItemsInFileManager({url}); });
        return true;
    }
    if (scheme == u"quirnel") {
        // Without a host nothing opens, yet the link still counts as handled, so the caller does
        // not treat the click as one in the text.
        if (EditorHost *controller = host)
            controller->openInApp({url}, asWritten);
        return true;
    }
    return false;
}

// True means the click is used up, by opening the link or by placing the caret; an empty result
// leaves the opening to the caller. The modifiers are tested first, so Ctrl or Shift opens a link
// even when clickable links are turned off.
std::optional<bool> EditTextView::handleURLWithModifiers(const QUrl &url, qsizetype index,
                                                         Qt::KeyboardModifiers modifiers) {
    // Opening in the background has no counterpart here: Shift opens as Ctrl does.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
        QDesktopServices::openUrl(url);
        return true;
    }
    if (!UserDefaultsManagement::clickableLinks()) {
        setFocus(Qt::MouseFocusReason);
        setSelectedRange(TextRange(index, 0));
        return true;
    }
    return std::nullopt;
}

// --- The pointer ---

void EditTextView::updatePointer(const QPointF &viewportPoint, Qt::KeyboardModifiers modifiers) {
    // While the placeholder label is shown there is no text to point at, so the plain arrow is
    // used.
    if (const QLabel *label = host ? host->nonSelectedLabel() : nullptr; label && label->isVisible()) {
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    if (!m_layoutManager || !m_textStorage)
        return;
    const QPointF point = documentPoint(viewportPoint);
    if (m_layoutManager->accountValue(point)) {
        viewport()->setCursor(Qt::PointingHandCursor);
        return;
    }
    const std::optional<qsizetype> index = m_layoutManager->characterIndex(point);
    // No character under the point does not yet mean outside the text: a point level with the text
    // falls through to the text pointer at the end.
    if (!index) {
        // Below the end of the text the pointer stays as it is.
        const int at = m_layoutManager->hitTest(point, Qt::FuzzyHit);
        if (at < 0 || point.y() > m_layoutManager->documentSize().height())
            return;
    } else {
        const AttributedString &text = m_textStorage->attributedString();
        if (isTodo(*index) || hasAttachment(*index)) {
            viewport()->setCursor(Qt::PointingHandCursor);
            return;
        }
        const QVariant link = text.attribute(Key::link, *index);
        if (link.isValid()) {
            // A tag gets the hand whatever the clickable links setting says.
            if (text.attribute(Key::tag, *index).isValid()) {
                viewport()->setCursor(Qt::PointingHandCursor);
                return;
            }
            const std::optional<QUrl> url = convertToURL(link);
            if (url && isWebScheme(url->scheme().toLower())) {
                // The same condition under which a click on a web link opens it, so the hand
                // appears only where a click would follow the link.
                const bool opens = UserDefaultsManagement::clickableLinks() ||
                                   (modifiers & (Qt::ControlModifier | Qt::ShiftModifier));
                viewport()->setCursor(opens ? Qt::PointingHandCursor : Qt::IBeamCursor);
                return;
            }
        }
    }
    // While the preview is on, the text pointer is not set over it.
    if (const EditTextView *shown = host ? host->editorView() : nullptr; shown && shown->isPreviewEnabled())
        return;
    viewport()->setCursor(Qt::IBeamCursor);
}
