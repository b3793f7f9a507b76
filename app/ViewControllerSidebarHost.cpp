// What the sidebar and its controller ask of the main window.
#include "app/ViewController.h"

#include "app/AppDelegate.h"
#include "app/Preferences/ProjectSettingsViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/FileSystemEventManager.h"
#include "core/Business/Project.h"

#include <QDialog>

std::optional<QList<std::shared_ptr<Note>>> ViewController::listedNotes() const {
    if (!notesTableView)
        return std::nullopt;
    return notesTableView->getNoteList();
}

void ViewController::reloadNoteList() {
    if (notesTableView)
        notesTableView->reloadData();
}

void ViewController::selectInNoteList(const std::shared_ptr<Note> &note) {
    if (notesTableView)
        notesTableView->select(note);
}

void ViewController::focusNoteList() {
    if (notesTableView) {
        notesTableView->selectCurrent();
        notesTableView->setFocus(Qt::OtherFocusReason);
    }
}

void ViewController::focusSearch() {
    if (search)
        search->setFocus(Qt::TabFocusReason);
}

void ViewController::clearSearch() {
    if (search)
        search->clear();
}

std::shared_ptr<Note> ViewController::editorNote() const {
    return editor ? editor->note : nullptr;
}

void ViewController::refillEditAreas() {
    for (EditTextView *view : AppDelegate::getEditTextViews()) {
        if (view && view->editorViewController)
            view->editorViewController->refillEditArea(false);
    }
}

void ViewController::refillEditAreaOf(const std::shared_ptr<Note> &note) {
    if (editor && editor->note == note)
        refillEditArea(true);
}

void ViewController::closeAllOpenedWindows(const std::shared_ptr<Note> &note) {
    EditorViewController::closeAllOpenedWindows(note);
}

void ViewController::createNewNote() {
    createNote(QString(), QString(), std::nullopt, false);
}

void ViewController::getMasterPassword(bool forEncrypt, const std::function<void(const QString &)> &completion) {
    EditorViewController::getMasterPassword(forEncrypt, completion);
}

void ViewController::createFolder(QObject *sender) {
    EditorViewController::createFolder(sender);
}

void ViewController::openProjectViewSettings() {
    if (!sidebarOutlineView)
        return;
    const std::shared_ptr<Project> folder = getSelectedProject();
    if (!folder)
        return;
    // A sheet opened earlier goes with its replacement; its edits were saved as they were made.
    projectSettingsViewController = std::make_unique<ProjectSettingsViewController>(view()->window());
    ProjectSettingsViewController &sheet = *projectSettingsViewController;
    sheet.present();
    sheet.load(folder);
}

void ViewController::moveNotesTo(const QList<std::shared_ptr<Note>> &notes, const std::shared_ptr<Project> &folder) {
    moveReq(notes, folder);
}

std::optional<QUrl> ViewController::copyIntoFolder(const std::shared_ptr<Project> &folder, const QUrl &url) {
    return copy(folder, url);
}

void ViewController::alertOpened(QDialog *sheet) {
    alert = sheet;
}

void ViewController::alertClosed(QDialog *sheet) {
    if (alert == sheet)
        alert = nullptr;
}

bool ViewController::isSidebarShown() const {
    return isVisibleSidebar();
}

void ViewController::reloadObservedFolders() {
    if (fsManager)
        fsManager->reloadObservedFolders();
}

void ViewController::restartFileWatcher() {
    if (fsManager)
        fsManager->restart();
}
