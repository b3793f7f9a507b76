// The main window's own commands: the panes, the search field, moving through the list and the
// sidebar, history, note windows, the external editor and the fonts.
#include "app/ViewController.h"

#include "app/AppDelegate.h"
#include "app/MainWindowController.h"
#include "app/View/EditTextView.h"
#include "app/View/EditorSplitView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "app/View/SidebarSplitView.h"
#include "app/View/TitleTextField.h"
#include "core/Business/Note.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/Storage.h"
#include "core/NotesTextProcessor.h"
#include "core/UserDefaultsManagement.h"
#include "platform/PrivateTempFolder.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QTimer>

namespace {

// The list's extent along the split: its height when the panes are stacked, its width when they
// stand side by side. Zero covers both a collapsed list and a missing one, and the callers read it
// as hidden.
int listSize(const EditorSplitView &split) {
    const QWidget *list = split.widget(0);
    if (!list)
        return 0;
    return UserDefaultsManagement::horizontalOrientation() ? list->height() : list->width();
}

// The first pane at `size`, the rest to the others.
void setDivider(QSplitter &splitter, int size) {
    const int total = splitter.orientation() == Qt::Horizontal ? splitter.width() : splitter.height();
    // The second pane takes what is left after the handle and never less than 1. A splitter 1000
    // wide with a handle of 1 and a size of 300 gets 300 and 699.
    splitter.setSizes({size, std::max(total - size - splitter.handleWidth(), 1)});
}

} // namespace

// The pane's real size decides the direction and the divider flag settles the odd case: a list
// that has a size while its divider is flagged hidden is opened at the saved width, not collapsed.
// The flag is changed before the divider moves in every branch.
void ViewController::toggleNoteList() {
    if (!splitView)
        return;
    const int size = listSize(*splitView);
    if (size != 0) {
        if (splitView->shouldHideDivider()) {
            splitView->setShouldHideDivider(false);
            setDivider(*splitView, static_cast<int>(UserDefaultsManagement::notesTableWidth()));
        } else {
            // Saved before the collapse, because afterwards the list measures 0 and the width to
            // come back to would be lost.
            UserDefaultsManagement::setNotesTableWidth(size);
            splitView->setShouldHideDivider(true);
            setDivider(*splitView, 0);
            // A layout pass still running may hand the list its width back.
            QTimer::singleShot(0, splitView, [split = splitView] {
                // Unless the list was shown again meanwhile.
                if (split && split->shouldHideDivider())
                    setDivider(*split, 0);
            });
        }
    } else {
        // A stored width of 0 would leave the list hidden after a request to show it, so 300 takes
        // its place.
        const int width = static_cast<int>(UserDefaultsManagement::notesTableWidth());
        splitView->setShouldHideDivider(false);
        setDivider(*splitView, width == 0 ? 300 : width);
    }
    if (editor)
        editor->updateTextContainerInset();
}

// The menu is handed to the search field before it pops up, and searchAndCreate later asks the
// field for it to tell a first call from a second. popup() returns at once, so nothing here waits
// for a choice. The menu opens 5 pixels in from the field's left edge and 7 below its bottom.
void ViewController::openRecentPopup() {
    if (!search)
        return;
    QMenu *menu = search->generateRecentMenu();
    search->setSearchesMenu(menu);
    menu->popup(search->mapToGlobal(QPoint(5, search->height() + 7)));
}

// Brings the window forward and puts the focus in the search field. When the field already has the
// focus, the first call opens the recent searches and the next one drops that menu and goes on to
// the focus step.
void ViewController::searchAndCreate() {
    if (QWidget *content = view()) {
        content->window()->raise();
        content->window()->activateWindow();
    }
    if (!search)
        return;
    if (search->hasFocus()) {
        if (!search->searchesMenu()) {
            openRecentPopup();
            return;
        }
        search->setSearchesMenu(nullptr);
    }
    // A collapsed list is opened first. toggleNoteList is a switch, so the size test is what keeps
    // this call from closing a list that is showing.
    if (splitView && listSize(*splitView) == 0)
        toggleNoteList();
    search->setFocus(Qt::OtherFocusReason);
}

// Collapsing stores the current width first, and opening reads it back and reloads the sidebar's
// rows.
void ViewController::toggleSidebar() {
    if (!sidebarSplitView)
        return;
    if (isVisibleSidebar()) {
        UserDefaultsManagement::setSidebarTableWidth(sidebarSplitView->sizes().value(0));
        setDivider(*sidebarSplitView, 0);
    } else {
        setDivider(*sidebarSplitView, static_cast<int>(UserDefaultsManagement::sidebarTableWidth()));
        if (sidebarOutlineView)
            sidebarOutlineView->reloadSidebar();
    }
    // Must follow the divider move: it reads the splitter's sizes to choose the top margin over
    // the list.
    checkSidebarConstraint();
    if (editor)
        editor->updateTextContainerInset();
}

namespace {

// Does nothing unless the title is being edited, so the navigation commands can call it
// unconditionally.
void endTitleEdit(TitleTextField *title) {
    if (!title || !title->isEditing())
        return;
    title->editModeOff();
    title->clearFocus();
}

} // namespace

// The list takes the focus before the title's edit ends, and the selection moves last. Without a
// list nothing happens, and a title under edit stays so.
void ViewController::noteUp() {
    if (!notesTableView)
        return;
    notesTableView->setFocus(Qt::OtherFocusReason);
    endTitleEdit(titleLabel);
    notesTableView->selectPrev();
}

void ViewController::noteDown() {
    if (!notesTableView)
        return;
    notesTableView->setFocus(Qt::OtherFocusReason);
    endTitleEdit(titleLabel);
    notesTableView->selectNext();
}

// One row, never extending the selection, whatever keys are held.
void ViewController::sidebarUp() {
    // Unlike the note commands, the title's edit ends even when there is no sidebar to move in.
    endTitleEdit(titleLabel);
    if (!sidebarOutlineView)
        return;
    sidebarOutlineView->setFocus(Qt::OtherFocusReason);
    sidebarOutlineView->selectPrev();
}

void ViewController::sidebarDown() {
    endTitleEdit(titleLabel);
    if (!sidebarOutlineView)
        return;
    sidebarOutlineView->setFocus(Qt::OtherFocusReason);
    sidebarOutlineView->selectNext();
}

// Flips the item's check mark, stores the new state under the setting its "tag" property names,
// and reloads the sidebar so the change shows.
void ViewController::sidebarItemVisibility(QAction *sender) {
    if (!sender)
        return;
    sender->setCheckable(true);
    sender->setChecked(!sender->isChecked());
    const bool on = sender->isChecked();
    // A missing property reads as 0. That and unlisted numbers such as 4 store nothing, though the
    // sidebar still reloads.
    switch (sender->property("tag").toInt()) {
    case 1:
        UserDefaultsManagement::setSidebarVisibilityInbox(on);
        break;
    case 2:
        UserDefaultsManagement::setSidebarVisibilityNotes(on);
        break;
    case 3:
        UserDefaultsManagement::setSidebarVisibilityTodo(on);
        break;
    case 5:
        UserDefaultsManagement::setSidebarVisibilityTrash(on);
        break;
    case 6:
        UserDefaultsManagement::setSidebarVisibilityUntagged(on);
        break;
    default:
        break;
    }
    if (sidebarOutlineView)
        sidebarOutlineView->reloadSidebar();
}

namespace {

// The search is cleared first and the note selected from the completion. The completion holds the
// note itself but the controller only weakly, so it does nothing if the controller has been
// destroyed by then.
void showFromHistory(ViewController &controller, const std::shared_ptr<Note> &note) {
    if (!note)
        return;
    controller.cleanSearchAndEditArea(true, [weak = QPointer<ViewController>(&controller), note] {
        if (weak)
            weak->selectRowAndSidebarItem(note);
    });
}

// Handed to the navigation history, which uses it to turn a URL into a note from storage. A null
// result ends in showFromHistory, which ignores it.
std::shared_ptr<Note> lookUp(const QUrl &url) {
    return Storage::shared().getBy(url, false);
}

} // namespace

void ViewController::prevHistory() {
    if (notesTableView)
        showFromHistory(*this, notesTableView->navigationHistory.back(lookUp));
}

void ViewController::nextHistory() {
    if (notesTableView)
        showFromHistory(*this, notesTableView->navigationHistory.forward(lookUp));
}

void ViewController::doubleClickOnNotesTable(const QModelIndex &index) {
    if (!index.isValid() || !notesTableView)
        return;
    if (const std::shared_ptr<Note> note = notesTableView->getNote(index.row()))
        openInNewWindow(note, std::nullopt, false);
}

// Starts one detached process per note, so three selected notes launch the editor three times.
void ViewController::external(const QList<std::shared_ptr<Note>> &selectedNotes) {
    const QString program = UserDefaultsManagement::externalEditor();
    for (const std::shared_ptr<Note> &note : selectedNotes) {
        QString path = note->url().toLocalFile();
        // A text bundle is a folder, so the editor gets the text file inside it. An encrypted note
        // that is unlocked keeps its own URL's path, as does a bundle that yields no content URL.
        if (note->isTextBundle() && !(note->isEncrypted() && note->isUnlocked())) {
            if (const std::optional<QUrl> text = note->getContentFileURL())
                path = text->toLocalFile();
        }
        // The path is one argument, never read by a shell; a program that cannot start says nothing.
        QProcess::startDetached(program, {path});
    }
}

// The preview folder and the cached attributes go first, then the editors refill. In the other
// order they could be filled again from values made for the old font.
void ViewController::reloadFonts() {
    PrivateTempFolder::removeSubfolder(PreviewPage::previewFolderName);
    storage.resetCacheAttributes();
    NotesTextProcessor::resetCaches();
    const auto refill = [](EditTextView *view) {
        if (!view)
            return;
        view->noteFontChanged();
        if (view->editorViewController)
            view->editorViewController->refillEditArea(true);
    };
    refill(editor);
    for (EditTextView *view : AppDelegate::getEditTextViews()) {
        // The list holds the main window's editor too.
        if (view != editor)
            refill(view);
    }
}
