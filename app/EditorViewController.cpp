/*
 * Connects an editor widget with the note it shows and with the other open windows. Commands look
 * up the controller of the active window and act on its editor or on the main list's selection, so
 * they may reach another controller than the one they were called on. An edit runs from the
 * editor's signal through the save to the list's order and restarts the undo timer. Refreshing and
 * closing go over all open editors or note windows that show the same Note object. The member
 * widgets are guarded pointers, checked before use; the subclass has to set them before
 * initView().
 */
#include "app/EditorViewController.h"

#include "app/AppDelegate.h"
#include "app/GitWork.h"
#include "app/Helpers/NoteNotice.h"
#include "app/Helpers/TitleBarIcons.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowHosts.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/EditorScrollView.h"
#include "app/View/MPreviewContainerView.h"
#include "app/View/NotesTableView.h"
#include "app/View/TitleTextField.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Extensions/StringPredicates.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

namespace {

const QString titleSeparator = QStringLiteral(" \u203A ");
constexpr int breakUndoInterval = 30000;
constexpr int previewResizeDelay = 100;

} // namespace

EditorViewController::EditorViewController(QObject *parent) : QObject(parent), m_editorUndoManager(&m_ownUndoManager) {
    // Repeats until stopped; starting it again while it runs, as each edit does, begins the 30000
    // ms anew.
    breakUndoTimer.setInterval(breakUndoInterval);
    connect(&breakUndoTimer, &QTimer::timeout, this, &EditorViewController::breakUndo);
    // Starting a running timer restarts its wait, so a burst of starts ends in a single reload,
    // 100 ms after the last one.
    previewResizeTimer.setSingleShot(true);
    previewResizeTimer.setInterval(previewResizeDelay);
    connect(&previewResizeTimer, &QTimer::timeout, this, &EditorViewController::reloadPreview);
}

// A title that is already gone, or that is a plain line edit, gives null from the cast and is
// skipped.
EditorViewController::~EditorViewController() {
    // The title may outlive its host while the window goes.
    if (auto *title = qobject_cast<TitleTextField *>(vcTitleLabel.data()))
        title->host = nullptr;
}

// The main window is compared first, then the note windows. Entries in that list may be cleared
// pointers or have no view yet, so both are checked before the window is compared.
EditorViewController *EditorViewController::contentViewController(const QWidget *window) {
    if (!window)
        return nullptr;
    if (const MainWindowController *main = AppDelegate::mainWindowController; main && main->window() == window)
        return mainWindowHost<EditorViewController>();
    for (const QPointer<EditorViewController> &controller : std::as_const(AppDelegate::noteWindows)) {
        if (controller && controller->view() && controller->view()->window() == window)
            return controller;
    }
    return nullptr;
}

HostPointer<MainWindowHost> EditorViewController::mainViewController() {
    return mainWindowHost<MainWindowHost>();
}

// The guarded pointer turns null when a note's stack is destroyed; this controller's own stack
// then takes over, so callers never get null. The const_cast is needed because the method is const
// while the stack it hands out is not.
QUndoStack *EditorViewController::editorUndoManager() const {
    return m_editorUndoManager ? m_editorUndoManager.data() : const_cast<QUndoStack *>(&m_ownUndoManager);
}

// Null selects this controller's own stack. Setting the current stack again emits nothing, but
// after the offered stack was destroyed the pointer is null, so even a return to the own stack is
// announced.
void EditorViewController::setEditorUndoManager(QUndoStack *stack) {
    QUndoStack *wanted = stack ? stack : &m_ownUndoManager;
    if (m_editorUndoManager == wanted)
        return;
    m_editorUndoManager = wanted;
    emit editorUndoManagerChanged();
}

// --- Set-up ---

void EditorViewController::initView() {
    EditTextView *editor = vcEditor;
    if (!editor)
        return;
    // The unique connection makes a repeated initView() harmless: a second one would save and
    // re-sort twice for each edit.
    connect(editor, &EditTextView::textDidChange, this, &EditorViewController::textDidChange, Qt::UniqueConnection);
    // What Linux carries of these the editor builds; the rest stay settings.
    using Kind = EditTextView::TextChecking;
    editor->setTextCheckingEnabled(Kind::grammarChecking, UserDefaultsManagement::grammarChecking());
    editor->setTextCheckingEnabled(Kind::continuousSpellChecking, UserDefaultsManagement::continuousSpellChecking());
    editor->setTextCheckingEnabled(Kind::smartInsertDelete, UserDefaultsManagement::smartInsertDelete());
    editor->setTextCheckingEnabled(Kind::automaticSpellingCorrection, UserDefaultsManagement::automaticSpellingCorrection());
    editor->setTextCheckingEnabled(Kind::automaticQuoteSubstitution, UserDefaultsManagement::automaticQuoteSubstitution());
    editor->setTextCheckingEnabled(Kind::automaticDataDetection, UserDefaultsManagement::automaticDataDetection());
    editor->setTextCheckingEnabled(Kind::automaticLinkDetection, UserDefaultsManagement::automaticLinkDetection());
    editor->setTextCheckingEnabled(Kind::automaticTextReplacement, UserDefaultsManagement::automaticTextReplacement());
    editor->setTextCheckingEnabled(Kind::automaticDashSubstitution, UserDefaultsManagement::automaticDashSubstitution());
    initScrollObserver();
}

// --- What commands act on ---

std::optional<QList<std::shared_ptr<Note>>> EditorViewController::getSelectedNotes() const {
    // The active window decides, not this controller. No value means there is nothing to act on,
    // such as a note window without a note; the main list may still answer with an empty list, so
    // callers have to check for both.
    const EditorViewController *key = contentViewController(QApplication::activeWindow());
    if (const auto *window = qobject_cast<const NoteViewController *>(key)) {
        if (const std::shared_ptr<Note> shown = window->editorNote())
            return QList<std::shared_ptr<Note>>{shown};
        return std::nullopt;
    }
    if (dynamic_cast<const MainWindowHost *>(key)) {
        if (const MainWindowHost *main = mainViewController())
            return main->listSelectedNotes();
    }
    return std::nullopt;
}

std::shared_ptr<Note> EditorViewController::getSelectedNote() const {
    const auto notes = getSelectedNotes();
    return notes && !notes->isEmpty() ? notes->first() : nullptr;
}

bool EditorViewController::isOpenedInNewWindow() const {
    return qobject_cast<const NoteViewController *>(contentViewController(QApplication::activeWindow())) != nullptr;
}

bool EditorViewController::isPreviewFocused() const {
    const EditTextView *editor = vcEditor;
    const QWidget *page = editor ? editor->markdownView.data() : nullptr;
    const QWidget *content = view();
    if (!page || !content)
        return false;
    // The window's own focus widget is asked, not the application's, so the answer holds while the
    // window is inactive too. The focus may sit in a child of the page, hence the ancestor test.
    const QWidget *focused = content->window()->focusWidget();
    return focused && (focused == page || page->isAncestorOf(focused));
}

// Text-finder actions: 1 shows the find bar, 11 hides it.
void EditorViewController::textFinder(QAction *sender) {
    const EditorViewController *key = contentViewController(QApplication::activeWindow());
    EditTextView *editor = key ? key->editorView() : nullptr;
    if (!sender || !editor || !editor->note)
        return;
    // A shown page is searched by its own find bar.
    if (editor->markdownView) {
        if (auto *page = qobject_cast<MPreviewContainerView *>(editor->markdownView.data()))
            page->performTextFinderAction(sender);
        return;
    }
    // Item data that is not a number arrives as action 0.
    editor->performTextFinderAction(sender->data().toInt());
}

void EditorViewController::cancelTextSearch() {
    if (vcEditor)
        vcEditor->performTextFinderAction(11);
}

// --- Edits ---

void EditorViewController::textDidChange() {
    EditTextView *editor = vcEditor;
    if (!editor || !editor->note)
        return;
    MainWindowHost *main = mainViewController();
    if (!main)
        return;
    // The next history checkout commits what was typed first.
    GitWork::prevCommit.reset();
    if (editor->isEditable()) {
        // A copy of the pointer, not a reference: the same note is saved and re-sorted, and stays
        // alive, even if the editor turns to another one meanwhile.
        const std::shared_ptr<Note> note = editor->note;
        note->setIsBlocked(true);
        if (TextStorage *text = editor->textStorage()) {
            // The marks are removed as one group of changes and before save() runs.
            text->beginEditing();
            text->removeHighlight();
            text->endEditing();
            editor->save();
        }
        updateLastEditedStatus();
        main->reSort(note);
    }
    // Also reached for an editor that is not editable; breakUndo() checks that itself when the
    // timer fires.
    breakUndoTimer.start();
}

void EditorViewController::updateNoteNotice() {
    EditTextView *editor = vcEditor;
    EditorScrollView *frame = editor ? editor->editorScrollView() : nullptr;
    if (!frame)
        return;
    const std::shared_ptr<Note> &note = editor->note;
    // The test for null comes first, since line() takes the note by reference; no value takes the
    // bar away.
    frame->setNotice(note && !note->isEncryptedAndLocked() ? NoteNotice::line(*note) : std::nullopt);
}

void EditorViewController::updateNoteNotices(const std::shared_ptr<Note> &note) {
    for (EditTextView *editor : AppDelegate::getEditTextViews()) {
        // Notes are compared by object, not by path or content. An editor may have no controller,
        // and is then passed over.
        if (editor->note == note && editor->editorViewController)
            editor->editorViewController->updateNoteNotice();
    }
}

// All marks are cleared before one is set, so at most one open editor counts as the last edited.
void EditorViewController::updateLastEditedStatus() {
    for (EditTextView *editor : AppDelegate::getEditTextViews())
        editor->isLastEdited = false;
    if (vcEditor)
        vcEditor->isLastEdited = true;
}

// A tick while the page is shown or the editor is read-only does nothing, and the timer simply
// goes on.
void EditorViewController::breakUndo() {
    EditTextView *editor = vcEditor;
    if (editor && !editor->isPreviewEnabled() && editor->isEditable())
        editor->breakUndoCoalescing();
}

// --- Reloading, titles and focus ---

void EditorViewController::refillEditArea(bool force) {
    // Marks the load as running for the length of fill(); it ends as done even when there was no
    // note to fill in.
    noteLoading = ProgressState::incomplete;
    if (EditTextView *editor = vcEditor; editor && editor->note)
        editor->fill(editor->note, false, force);
    noteLoading = ProgressState::done;
}

// A note "Idea" in a folder labelled "Work" gives "Work › Idea"; one named by a UUID gives just
// "Work". Without a title field the window title is left alone as well.
void EditorViewController::updateTitle(const std::shared_ptr<Note> &note) {
    QLineEdit *field = vcTitleLabel;
    if (!field || !note)
        return;
    QString name = note->getFileName();
    if (isValidUUID(name))
        name.clear();
    const std::shared_ptr<Project> project = note->project();
    QString text = project ? project->getNestedLabel() : QString();
    if (!name.isEmpty())
        text += titleSeparator + name;
    field->setText(text);
    // setText() leaves the cursor at the end, which would scroll a long path out of sight in a
    // focused field.
    if (field->hasFocus())
        field->setCursorPosition(0);
    if (QWidget *content = view())
        content->window()->setWindowTitle(field->text());
}

void EditorViewController::dropTitle() {
    // Qt answers with the application name when no display name is set, so the fixed name serves
    // only when both are empty. Unlike in updateTitle(), the window title changes even without a
    // title field.
    QString name = QGuiApplication::applicationDisplayName();
    if (name.isEmpty())
        name = QStringLiteral("Quirnel");
    if (vcTitleLabel)
        vcTitleLabel->setText(name);
    if (QWidget *content = view())
        content->window()->setWindowTitle(name);
}

void EditorViewController::focusEditArea() {
    EditTextView *editor = vcEditor;
    if (!editor || !editor->note)
        return;
    const std::shared_ptr<Note> note = editor->note;
    if (editor->isPreviewEnabled() || note->isEncrypted())
        return;
    editor->setFocus(Qt::OtherFocusReason);
    // The editor has the focus by now. Without a note selected in the main list it is not made
    // editable, and the label over it stays.
    const MainWindowHost *main = mainViewController();
    if (!main || !main->listSelectedNote())
        return;
    // A note that could not be read stays read-only: its file was never read; nor is a note
    // whose file may not be changed typed into.
    if (note->isLoaded() && !note->isFileReadOnly() && !editor->isFillingInParts())
        editor->setReadOnly(false);
    // Happens even when the note stays read-only, as its text is still to be seen.
    if (vcNonSelectedLabel)
        vcNonSelectedLabel->hide();
}

void EditorViewController::restoreScrollPosition() {
    EditTextView *editor = vcEditor;
    if (!editor)
        return;
    const TextStorage *text = editor->textStorage();
    const std::optional<int> saved = editor->note ? editor->note->scrollPosition() : std::nullopt;
    // The saved place is a character position and may lie past the end of a text that has become
    // shorter: 500 in a text of 120 characters becomes 119. An empty text has to be kept out,
    // because the upper bound would be -1, below the lower one, which std::clamp does not allow.
    if (saved && text && !text->isEmpty()) {
        QTextCursor glyph(editor->document());
        glyph.setPosition(int(std::clamp<qsizetype>(*saved, 0, text->length() - 1)));
        QScrollBar *bar = editor->verticalScrollBar();
        // cursorRect() measures from the viewport's top, so the distance is added to the current
        // value: at 200, with the character 340 below the top, the bar goes to 540. The bar itself
        // limits values beyond its range.
        bar->setValue(bar->value() + editor->cursorRect(glyph).top());
    }
    // Comes after the scrolling, which still runs under the lock, and also without a saved
    // position, or the lock would outlast the load.
    editor->isScrollPositionSaverLocked = false;
}

// --- Every open editor of a note ---

void EditorViewController::reloadAllOpenedWindows(const std::shared_ptr<Note> &note) {
    // Without this check a null note would match each editor that shows none.
    if (!note)
        return;
    for (EditTextView *editor : AppDelegate::getEditTextViews()) {
        if (editor->note != note)
            continue;
        EditorViewController *controller = editor->editorViewController;
        if (controller)
            controller->refillEditArea(true);
        const QIcon icon = TitleBarIcons::lock(note->isEncryptedAndLocked());
        // An editor without a controller gives null in both casts and gets no icon. MainWindowHost
        // is reached by dynamic_cast because it is a separate base beside this class.
        if (auto *window = qobject_cast<NoteViewController *>(controller))
            window->setLockButtonIcon(icon);
        else if (auto *main = dynamic_cast<MainWindowHost *>(controller))
            main->setLockButtonIcon(icon);
        // In a window that is not active this takes effect once the window becomes active.
        editor->setFocus(Qt::OtherFocusReason);
    }
}

void EditorViewController::closeAllOpenedWindows(const std::shared_ptr<Note> &note) {
    // A null note would equal the empty answer of note windows that show no note, and close them.
    if (!note)
        return;
    QList<QWidget *> windows;
    for (const QPointer<EditorViewController> &controller : std::as_const(AppDelegate::noteWindows)) {
        if (controller && controller->editorNote() == note && controller->view())
            windows.append(controller->view()->window());
    }
    // Closing changes the list of note windows.
    for (QWidget *window : std::as_const(windows))
        window->close();
}
