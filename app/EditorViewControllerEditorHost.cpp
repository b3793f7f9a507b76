// What the widgets around an editor ask of its controller.
#include "app/EditorViewController.h"

#include "app/AppDelegate.h"
#include "app/MainWindowHost.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"

#include <QLineEdit>

// Lets a widget find its host from its window alone, without knowing the controller class.
HostPointer<EditorHost> EditorHost::ofWindow(const QWidget *window) {
    return EditorViewController::contentViewController(window);
}

// Null both without an editor and with an editor that shows no note, so callers need one check.
std::shared_ptr<Note> EditorViewController::editorNote() const {
    return vcEditor ? vcEditor->note : nullptr;
}

// Compares identity, not content: another field with the same text is not the title.
bool EditorViewController::isTitleLabel(const QLineEdit *field) const {
    return vcTitleLabel == field;
}

// The note list belongs to the main window, so this and the similar calls below are passed on to
// it and do nothing when there is none.
void EditorViewController::reloadRow(const std::shared_ptr<Note> &note) {
    if (MainWindowHost *main = mainViewController())
        main->reloadRow(note);
}

void EditorViewController::reSort(const std::shared_ptr<Note> &note) {
    if (MainWindowHost *main = mainViewController())
        main->reSort(note);
}

void EditorViewController::editorPanesResized() {
    if (!vcEditor)
        return;
    // The inset is brought up to date first, so that viewDidResize() already works with the new
    // text area.
    vcEditor->updateTextContainerInset();
    viewDidResize();
}

bool EditorViewController::isNoteWindow() const {
    // Decided by the object's real class, so no flag has to be kept in step.
    return qobject_cast<const NoteViewController *>(this);
}

EditTextView *EditorViewController::editorView() const {
    return vcEditor;
}

QLineEdit *EditorViewController::titleField() const {
    return vcTitleLabel;
}

QLabel *EditorViewController::nonSelectedLabel() const {
    return vcNonSelectedLabel;
}

QAbstractScrollArea *EditorViewController::editorScrollView() const {
    return vcEditorScrollView;
}

void EditorViewController::focusEditor() {
    // The qualified name calls this class's focusEditArea(); an override in a subclass, if there
    // is one, is not run.
    EditorViewController::focusEditArea();
}

void EditorViewController::setAlert(QDialog *sheet) {
    alert = sheet;
}

QDialog *EditorViewController::currentAlert() const {
    return alert;
}

QLineEdit *EditorViewController::passwordPromptField() const {
    return encPassword;
}

void EditorViewController::setEditorView(EditTextView *editor) {
    vcEditor = editor;
}

void EditorViewController::setEditorScrollView(QAbstractScrollArea *scrollView) {
    vcEditorScrollView = scrollView;
}

void EditorViewController::stopBreakUndoTimer() {
    breakUndoTimer.stop();
}

// The main list's selection, not this editor's note; the two can differ in a separate note window.
// Use editorNote() for the latter.
std::shared_ptr<Note> EditorViewController::listSelectedNote() const {
    const MainWindowHost *main = mainViewController();
    return main ? main->listSelectedNote() : nullptr;
}

const QLineEdit *EditorViewController::searchField() const {
    const MainWindowHost *main = mainViewController();
    return main ? main->searchField() : nullptr;
}

void EditorViewController::textViewDidChangeSelection(EditTextView *textView) {
    if (MainWindowHost *main = mainViewController())
        main->textViewDidChangeSelection(textView);
}

void EditorViewController::countNote(const std::shared_ptr<Note> &note) {
    if (MainWindowHost *main = mainViewController())
        main->updateCounters(note);
}

// An empty optional means there is no main window to ask; an empty list is an answer from the
// sidebar.
std::optional<QStringList> EditorViewController::sidebarTags() const {
    const MainWindowHost *main = mainViewController();
    return main ? main->sidebarTags() : std::nullopt;
}

SidebarOutlineView *EditorViewController::sidebarView() const {
    const MainWindowHost *main = mainViewController();
    return main ? main->sidebarView() : nullptr;
}

// Gives the address of the main window's own queue, so a caller's changes take effect there. The
// pointer is null without a main window and should not be kept beyond that window's life.
QList<std::shared_ptr<Note>> *EditorViewController::tagScanQueue() const {
    MainWindowHost *main = mainViewController();
    return main ? &main->tagsScanQueue() : nullptr;
}

QString EditorViewController::appTitle() const {
    return AppDelegate::appTitle();
}

// Without an application delegate the answer is false.
bool EditorViewController::settingsWereReset() const {
    const AppDelegate *delegate = AppDelegate::shared();
    return delegate && delegate->settingsWereReset();
}

// Hands the URLs to the same entry point of the delegate that takes the application's URLs,
// together with the first one's original spelling. Without a delegate the request is dropped.
void EditorViewController::openInApp(const QList<QUrl> &urls, const QString &firstAsWritten) {
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->application(urls, firstAsWritten);
}
