// Putting a note into the editor, emptying and locking it, and the preview state.
#include "app/View/EditTextView.h"

#include "app/View/MPreviewContainerView.h"
#include "app/View/MPreviewView.h"
#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"
#include "core/TextUndoStack.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

#include <optional>

namespace {

constexpr int scrollToCursorDelay = 100;

bool isLockedPack(const Note &note) {
    return note.container() == NoteContainer::encryptedTextPack;
}

} // namespace

void EditTextView::fill(const std::shared_ptr<Note> &shown, bool highlight, bool force) {
    if (!shown)
        return;
    std::optional<QScopedValueRollback<bool>> caretWaits(std::in_place, m_caretWaitsForFill, true);
    isScrollPositionSaverLocked = true;
    if (note != shown) {
        pendingPreviewSourceLine.reset();
        editorScrollPositionBeforePreview.reset();
        previewScrollRestorationID.reset();
        preserveScrollPositionOnNextFocus = false;
    }
    if (!shown->isLoaded())
        shown->load(true);
    if (viewDelegate)
        viewDelegate->countNote(shown);

    // What was typed into the note shown reaches it before it leaves.
    saveTypedNow();
    TextStorage *text = m_textStorage.get();
    if (text) {
        stopFillingInParts();
        // The history stays with the note that was shown; emptying the text is no edit of it.
        text->setUndoStack(nullptr);
        stopStylingInParts();
        text->setAttributedString(AttributedString());
        invalidateLayout();
    }
    registerHandoff(*shown);
    if (viewDelegate)
        viewDelegate->stopBreakUndoTimer();
    // What a drop may bring is decided when it comes.

    EditorHost *controller = host;
    const bool locked = isLockedPack(*shown);
    if (locked) {
        showPlaceholder(tr("Locked"));
    } else if (QLabel *label = controller ? controller->nonSelectedLabel() : nullptr) {
        label->hide();
        label->setText(tr("None Selected"));
    }
    note = shown;
    // After a settings reset the relaunch starts from none.
    if (!controller || !controller->settingsWereReset())
        UserDefaultsManagement::setLastSelectedURL(shown->url());
    if (controller)
        controller->updateTitle(shown);

    // A note whose file could not be read must not be typed into: its next save would replace
    // a file the editor never read. Nor one whose file the user protected: no save may change it.
    const bool unreadable = !locked && !shown->isLoaded();
    if (unreadable)
        Log::line(QStringLiteral("The note could not be read and is shown empty, not editable: ") +
                  shown->url().toLocalFile());
    const bool protectedFile = !locked && !unreadable && shown->isFileReadOnly();
    if (protectedFile)
        Log::line(QStringLiteral("The note's file is read-only and is shown not editable: ") +
                  shown->url().toLocalFile());
    setReadOnly(unreadable || protectedFile || !isEditable(*shown));
    if (controller)
        controller->updateNoteNotice();
    updateFocusPolicy();
    if (controller)
        controller->setEditorUndoManager(&shown->undoManager());
    if (text)
        text->setTypingAttributes({{AttributedStringKey::font, UserDefaultsManagement::noteFont()}});

    if (isPreviewEnabled()) {
        loadMarkdownWebView(shown, force);
        return;
    }
    removePreviewContainer();
    if (!text)
        return;

    AttributedString content;
    if (!unreadable && !locked) {
        content = shown->content();
        if (shown->isMarkdown() && textStorageProcessor)
            textStorageProcessor->resetCodeBlockDetector();
    }
    // Opening a row marks the list's search, if there is one to mark.
    const QString search = highlight ? getSearchText() : QString();
    const bool marks = TextStorage::marksKeyword(search);
    const bool inParts = beginLoadInParts(*shown, content, marks);
    loadContent(content);
    text->setUndoStack(&shown->undoManager());
    if (marks)
        text->highlightKeyword(search);
    // Before the scroll position is restored, as when each step measured it.
    caretWaits.reset();
    repaintCaretArea();
    restoreScrollPositionIfFilled();
    endLoadInParts(inParts);
    loadPicturesNearSight();
}

void EditTextView::loadPicturesNearSight() {
    if (textStorageProcessor && m_textStorage && !m_textStorage->isEmpty())
        textStorageProcessor->loadPicturesIn(*m_textStorage, rangeNearSight());
}

bool EditTextView::markSearchAgain(const std::shared_ptr<Note> &shown) {
    TextStorage *text = m_textStorage.get();
    // Read-only until a fill found the note's file (a note just made, before its first write).
    if (!shown || shown != note || !text || isReadOnly() || isPreviewEnabled() || shown->previewState() ||
        isLockedPack(*shown) || !shown->isLoaded())
        return false;
    // Emptied for a lock, or behind the note's own text: only a reload shows it.
    if (text->attributedString().string() != shown->contentString())
        return false;
    text->removeHighlight();
    text->highlightKeyword(getSearchText());
    return true;
}

void EditTextView::loadMarkdownWebView(const std::shared_ptr<Note> &given, bool force) {
    // A copy: a refill hands in this editor's own `note`, which is emptied next.
    const std::shared_ptr<Note> shown = given;
    // Emptied for no note, so the pipeline leaves the note's blocks alone.
    note.reset();
    if (m_textStorage)
        m_textStorage->setAttributedString(AttributedString());
    note = shown;
    EditorHost *controller = host;
    if (!controller || !controller->editorScrollView())
        return;
    if (auto *shownPage = qobject_cast<MPreviewContainerView *>(markdownView.data())) {
        shownPage->setGeometry(rect());
        shownPage->previewView().load(shown, force);
        return;
    }
    // After each finished load: the line the switch asked for, else the page's last place.
    const QPointer<EditTextView> self(this);
    auto *page = new MPreviewContainerView(this, shown, [self, shown] {
        if (!self || self->note != shown)
            return;
        auto *container = qobject_cast<MPreviewContainerView *>(self->markdownView.data());
        if (!container)
            return;
        if (const std::optional<int> line = self->pendingPreviewSourceLine) {
            self->pendingPreviewSourceLine.reset();
            container->placeAtSourceLine(*line);
        } else {
            container->restoreScrollPosition(shown->contentOffsetWeb());
        }
    }, false);
    markdownView = page;
    page->previewView().setEditorVC(host);
    page->setGeometry(rect());
    page->show();
}

void EditTextView::removePreviewContainer() {
    // Its page goes now, not when the view is finally deleted.
    if (auto *container = qobject_cast<MPreviewContainerView *>(markdownView.data()); container && container->webView)
        container->webView->clearPage();
    if (markdownView) {
        markdownView->hide();
        markdownView->deleteLater();
    }
    markdownView = nullptr;
}

// No text, no page, nothing to type into.
void EditTextView::emptyEditor() {
    saveTypedNow();
    stopFillingInParts();
    stopStylingInParts();
    if (m_textStorage) {
        m_textStorage->setUndoStack(nullptr);
        m_textStorage->setAttributedString(AttributedString());
    }
    removePreviewContainer();
    setReadOnly(true);
}

QLabel *EditTextView::showPlaceholder(const QString &text) {
    QLabel *label = host ? host->nonSelectedLabel() : nullptr;
    if (label) {
        label->setText(text);
        label->show();
        label->raise();
    }
    return label;
}

void EditTextView::lockEncryptedView() {
    emptyEditor();
    updateFocusPolicy();
    showPlaceholder(tr("Locked"));
    if (EditorHost *controller = host)
        controller->updateNoteNotice();
}

void EditTextView::clear() {
    emptyEditor();
    if (EditorHost *controller = host)
        window()->setWindowTitle(controller->appTitle());
    if (showPlaceholder(tr("None Selected")))
        host->dropTitle();
    note.reset();
    if (EditorHost *controller = host)
        controller->updateNoteNotice();
    updateFocusPolicy();
    if (viewDelegate)
        viewDelegate->countNote(nullptr);
}

void EditTextView::togglePreviewState() {
    m_preview = !m_preview;
    if (note)
        note->setPreviewState(m_preview);
}

void EditTextView::disablePreviewEditorAndNote() {
    m_preview = false;
    if (note)
        note->setPreviewState(false);
}

void EditTextView::saveSelectedRange() {
    if (note)
        note->setSelectedRange(selectedRange());
}

void EditTextView::loadSelectedRange(bool scrollToSelection) {
    if (!m_textStorage || !note)
        return;
    const std::optional<TextRange> saved = note->getSelectedRange();
    if (!saved || saved->location < 0 || saved->length < 0 || saved->upperBound() > m_textStorage->length())
        return;
    setSelectedRange(*saved);
    if (scrollToSelection)
        scrollToCursor();
}

void EditTextView::scrollToCursor() {
    const qsizetype location = selectedRange().location;
    QTimer::singleShot(scrollToCursorDelay, this, [this, location] { scrollToLocation(location); });
}

// Brings the place into sight, as little scrolling as it takes.
void EditTextView::scrollToLocation(qsizetype location) {
    QTextCursor cursor(document());
    cursor.setPosition(int(std::clamp<qsizetype>(location, 0, document()->characterCount() - 1)));
    const QRect place = cursorRect(cursor);
    const QRect visible = viewport()->rect();
    QScrollBar *bar = verticalScrollBar();
    if (place.top() < visible.top())
        bar->setValue(bar->value() + place.top() - visible.top());
    else if (place.bottom() > visible.bottom())
        bar->setValue(bar->value() + place.bottom() - visible.bottom());
}

void EditTextView::setEditorTextColor(const QColor &color) {
    if (!note || note->isMarkdown())
        return;
    QPalette colours = palette();
    colours.setColor(QPalette::Text, color);
    setPalette(colours);
}

QString EditTextView::getSearchText() const {
    const QLineEdit *field = host ? host->searchField() : nullptr;
    if (!field)
        return {};
    const QString text = field->text();
    // While typed into, a selected tail is the suggested completion, not what was typed.
    const bool edited = field->window()->focusWidget() == field;
    if (edited && field->hasSelectedText() && field->selectionStart() >= 0)
        return text.left(field->selectionStart());
    return text;
}
