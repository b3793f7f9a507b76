// Switching between the text and the page at the same source line, and rendering the page again.
#include "app/EditorViewController.h"

#include "app/View/EditTextView.h"
#include "app/View/MPreviewContainerView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/PreviewSourceLines.h"
#include "core/Business/Project.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"

#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QUuid>

namespace {

// The focus stays where the user searches or picks notes.
bool keepsFocus(const QWidget *focused) {
    // Climbs from the focused widget through its parents, so the focus in a child of the search
    // field or of a list counts too. With no focused widget the loop does not run and the answer
    // is false.
    for (const QWidget *widget = focused; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const SearchTextField *>(widget) || qobject_cast<const NotesTableView *>(widget) ||
            qobject_cast<const SidebarOutlineView *>(widget))
            return true;
        // A dialog's parents can lead on into the window it belongs to. Stopping at the first
        // window, after testing it, keeps a list in that other window from counting.
        if (widget->isWindow())
            break;
    }
    return false;
}

// The first character at the top-left of the visible text.
int topCharacter(const EditTextView &editor) {
    // The point is in viewport coordinates, so (0, 0) is the top-left of what is visible, however
    // far the text is scrolled.
    return editor.cursorForPosition(QPoint(0, 0)).position();
}

// How long a page that was left may take to tell where it stood.
constexpr int leftPageLifetime = 5000;

} // namespace

// Starts the timer and renders nothing itself. A resize is ignored while the text is shown or a
// note is still loading.
void EditorViewController::viewDidResize() {
    const EditTextView *editor = vcEditor;
    if (!editor || !editor->isPreviewEnabled() || noteLoading == ProgressState::incomplete)
        return;
    previewResizeTimer.start();
}

// The refill is queued, so it runs from the event loop after the caller has returned. With this
// controller as the context, it is dropped if the controller is destroyed first.
void EditorViewController::reloadPreview() {
    QMetaObject::invokeMethod(this, [this] { refillEditArea(true); }, Qt::QueuedConnection);
}

// The order matters: the focused widget, the scroll position, the source line and the picture of
// the text are all taken before the state flips and the refill changes what is on screen.
void EditorViewController::togglePreview(QObject *) {
    EditTextView *editor = vcEditor;
    if (!editor)
        return;
    QWidget *content = view();
    const QPointer<QWidget> focused = content ? content->window()->focusWidget() : QApplication::focusWidget();

    if (!editor->isPreviewEnabled()) {
        // A page left earlier may still owe its answer. Without a stored token that answer no
        // longer matches in disablePreview's callback, so it cannot scroll the editor.
        editor->previewScrollRestorationID.reset();
        editor->editorScrollPositionBeforePreview =
            QPointF(editor->horizontalScrollBar()->value(), editor->verticalScrollBar()->value());
        editor->pendingPreviewSourceLine = previewSourceLine();
    }
    // The text on screen stays there until the first page is ready.
    const QPixmap before = !editor->isPreviewEnabled() && editor->isVisible() ? editor->grab() : QPixmap();
    // Tells a newly made page from one that was already there; the cover goes over a new one
    // alone. The QPointer turns null if the old view is destroyed, so a new view at the same
    // address is not mistaken for it.
    const QPointer<QWidget> shownBefore = editor->markdownView.data();
    editor->togglePreviewState();
    if (editor->isPreviewEnabled()) {
        cancelTextSearch();
        refillEditArea(true);
        auto *page = qobject_cast<MPreviewContainerView *>(editor->markdownView.data());
        if (page && page != shownBefore)
            page->coverUntilLoaded(before, editor->pendingPreviewSourceLine);
        if (editor->markdownView)
            editor->markdownView->setFocus(Qt::OtherFocusReason);
    } else {
        disablePreview();
    }

    // The switch has moved the focus by now, so it is handed back to a search field, note list or
    // sidebar. If that widget was destroyed meanwhile, the pointer is null and the page or the
    // editor gets the focus.
    if (focused && keepsFocus(focused))
        focused->setFocus(Qt::OtherFocusReason);
    else if (editor->isPreviewEnabled() && editor->markdownView)
        editor->markdownView->setFocus(Qt::OtherFocusReason);
    else
        editor->setFocus(Qt::OtherFocusReason);
    // There is no activity to hand over to other devices here.

    if (editor->note)
        if (const std::shared_ptr<Project> project = editor->note->project())
            project->saveNotesPreview();
}

// Returns to the text in two stages: the scroll position saved by togglePreview is set at once,
// and the source line reported by the page replaces it when the answer comes, if the editor is
// still in the same state.
void EditorViewController::disablePreview() {
    EditTextView *editor = vcEditor;
    if (!editor)
        return;
    editor->disablePreviewEditorAndNote();
    editor->preserveScrollPositionOnNextFocus = true;
    editor->pendingPreviewSourceLine.reset();
    const std::shared_ptr<Note> note = editor->note;
    // Marks this one departure. Leave a page with token A, open the page again and leave with
    // token B: the late answer carrying A differs from B and does not scroll the editor.
    const QUuid token = QUuid::createUuid();
    editor->previewScrollRestorationID = token;
    const std::optional<QPointF> saved = editor->editorScrollPositionBeforePreview;
    editor->editorScrollPositionBeforePreview.reset();

    if (auto *page = qobject_cast<MPreviewContainerView *>(editor->markdownView.data())) {
        // The page is out of sight at once but lives until it has told where it stood.
        const QPointer<MPreviewContainerView> leaving(page);
        const QPointer<EditorViewController> self(this);
        const QPointer<EditTextView> weakEditor(editor);
        page->getScrollState([note, self, weakEditor, token, leaving](const std::optional<QPointF> &point,
                                                                       const std::optional<int> &line) {
            // Deletion is deferred because the page may still be in the middle of making this
            // call.
            if (leaving)
                leaving->deleteLater();
            // This comes before the checks below because the offset belongs to the captured note,
            // even if the editor has since moved to another one or is gone.
            if (point && note)
                note->setContentOffsetWeb(*point);
            if (!self || !weakEditor)
                return;
            if (weakEditor->note != note || weakEditor->isPreviewEnabled() ||
                weakEditor->previewScrollRestorationID != token)
                return;
            if (line)
                self->restoreEditorSourceLine(*line);
        });
        page->hide();
        // Ends the page after 5000 ms if no answer comes. The page is the timer's receiver, so
        // nothing is called when the callback has already had it deleted.
        QTimer::singleShot(leftPageLifetime, page, &QObject::deleteLater);
    }
    editor->markdownView = nullptr;

    refillEditArea(false);
    // Set after the refill because a scroll bar clamps its value to its range, and the range
    // depends on the text laid out.
    if (saved) {
        editor->horizontalScrollBar()->setValue(qRound(saved->x()));
        editor->verticalScrollBar()->setValue(qRound(saved->y()));
    }
}

void EditorViewController::toggleMathJax(QAction *sender) {
    // The item shows the setting (menu validation sets it), so flipping one flips both.
    const bool on = !UserDefaultsManagement::mathJaxPreview();
    if (sender)
        sender->setChecked(on);
    UserDefaultsManagement::setMathJaxPreview(on);
    refillEditArea(true);
}

// Finds the page line for the top of the visible text, allowing for the note's hidden lines. It
// also stores the top character as the note's scroll position; an empty text stores nothing and
// gives nullopt.
std::optional<int> EditorViewController::previewSourceLine() {
    EditTextView *editor = vcEditor;
    const TextStorage *text = editor ? editor->textStorage() : nullptr;
    if (!editor || !editor->note || !text || text->length() < 1)
        return std::nullopt;
    const int index = topCharacter(*editor);
    // A cursor may stand after the last character, so an index equal to the length is accepted:
    // with 10 characters, 0 to 10 pass and 11 does not.
    if (index < 0 || index > text->length())
        return std::nullopt;
    editor->note->setScrollPosition(index);
    return PreviewSourceLines::pageLine(PreviewSourceLines::lineAt(text->string(), index),
                                        PreviewSourceLines::hiddenLines(*editor->note));
}

// The way back from previewSourceLine: a page line becomes a character offset in the note's
// content, which is stored as the scroll position for restoreScrollPosition to use.
void EditorViewController::restoreEditorSourceLine(int line) {
    EditTextView *editor = vcEditor;
    if (!editor || !editor->note)
        return;
    const Note &note = *editor->note;
    const qsizetype offset = PreviewSourceLines::lineStart(note.contentString(), line, PreviewSourceLines::hiddenLines(note));
    editor->note->setScrollPosition(static_cast<int>(offset));
    // While this is set, scrollViewDidScroll returns early, so scrolling during the restore does
    // not overwrite the offset just stored.
    editor->isScrollPositionSaverLocked = true;
    restoreScrollPosition();
}

void EditorViewController::initScrollObserver() {
    EditTextView *editor = vcEditor;
    if (!editor)
        return;
    // Calling this again for the same scroll bar adds no second connection, so one scroll still
    // leads to one call.
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this, &EditorViewController::scrollViewDidScroll,
            Qt::UniqueConnection);
}

void EditorViewController::scrollViewDidScroll() {
    EditTextView *editor = vcEditor;
    if (!editor || editor->isPreviewEnabled() || editor->isScrollPositionSaverLocked || !editor->note)
        return;
    editor->note->setScrollPosition(topCharacter(*editor));
}
