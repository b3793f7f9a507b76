/*
 * Takes one snapshot of the app for the menu rules. The main window counts once its controller,
 * its window and the controller's view fit together; the active window is then judged on its own,
 * so the snapshot can describe a main window and a separate note window side by side. Anything
 * that can't be read keeps the default the struct gives it, and the settings are read whether or
 * not there is a window.
 */
#include "app/MenuContext.h"

#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowHosts.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/NavigationHistory.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/SidebarItem.h"
#include "core/UserDefaultsManagement.h"

#include <QApplication>

namespace {

// QWidget::focusWidget() remembers the child that last took the focus even while its window is
// inactive, so this also answers for a main window behind another one. A null window, or one where
// no child has had the focus, gives none; a focused widget of another kind, such as a text field,
// gives other.
MenuContext::Focus focusIn(const QWidget *window) {
    const QWidget *focused = window ? window->focusWidget() : nullptr;
    if (!focused)
        return MenuContext::Focus::none;
    if (qobject_cast<const SidebarOutlineView *>(focused))
        return MenuContext::Focus::sidebar;
    if (qobject_cast<const NotesTableView *>(focused))
        return MenuContext::Focus::noteList;
    if (qobject_cast<const EditTextView *>(focused))
        return MenuContext::Focus::editor;
    return MenuContext::Focus::other;
}

} // namespace

MenuContext MenuContext::current() {
    MenuContext context;
    const MainWindowController *windowController = AppDelegate::mainWindowController;
    const MainWindowHost *main = EditorViewController::mainViewController();
    const QWidget *mainWindow = windowController ? windowController->window() : nullptr;
    // The view must sit inside the main window: a widget not yet placed in a window is its own
    // window(), so it fails the comparison. The block further down dereferences main on the
    // strength of this flag.
    context.hasMainWindow = main && mainWindow && main->view() && main->view()->window() == mainWindow;

    // Null while the application is not active; keyWindow then stays none, and the fields about
    // the active window keep their defaults.
    if (QWidget *key = QApplication::activeWindow()) {
        const EditorViewController *controller = EditorViewController::contentViewController(key);
        // A window without an editor's controller, such as a dialog, is other. A controller that
        // is not a NoteViewController is taken for the main one.
        context.keyWindow = !controller                                          ? Window::other
                            : qobject_cast<const NoteViewController *>(controller) ? Window::note
                                                                                   : Window::main;
        const EditTextView *editor = controller ? controller->editorView() : nullptr;
        context.keyEditorShowsNote = editor && editor->note;
        // The page counts together with a note, so a page view without one is not reported.
        context.keyEditorShowsPage = context.keyEditorShowsNote && editor->markdownView;
        if (controller) {
            context.keyFocus = focusIn(key);
            context.keyPreviewFocused = controller->isPreviewFocused();
            context.gitFolder = controller->getGitProject();
        }
    }
    if (context.hasMainWindow) {
        context.focus = focusIn(mainWindow);
        context.notes = mainWindowHost<EditorViewController>()->getSelectedNotes();
        if (const NavigationHistory *history = main->navigationHistory()) {
            context.historyPosition = history->historyPosition;
            context.historyCount = history->history.size();
        }
        context.noteListVisible = main->isNoteListShown();
        context.sidebarVisible = main->isSidebarShown();
        context.folders = main->selectedSidebarFolders();
        context.hasTags = main->selectedSidebarTags().has_value();
        const QList<std::shared_ptr<SidebarItem>> items = main->selectedSidebarItems();
        // With several rows selected the first stands for the selection. The check is needed
        // because first() must not be called on an empty list.
        if (!items.isEmpty()) {
            context.firstItemType = items.first()->type;
            context.firstItemIsSystem = items.first()->isSystem();
        }
        // Asked for a single note: with two notes selected the flag keeps its default, as it does
        // for one note without a project.
        if (context.notes && context.notes->size() == 1) {
            if (const std::shared_ptr<Project> folder = context.notes->first()->project())
                context.firstNoteHasCommitsCache = folder->hasCommitsDiffsCache();
        }
    }

    context.focusInEditorOnNoteSelect = UserDefaultsManagement::focusInEditorOnNoteSelect();
    context.sortBy = UserDefaultsManagement::sort();
    context.sortDirection = UserDefaultsManagement::sortDirection();
    context.sidebarVisibilityInbox = UserDefaultsManagement::sidebarVisibilityInbox();
    context.sidebarVisibilityNotes = UserDefaultsManagement::sidebarVisibilityNotes();
    context.sidebarVisibilityTodo = UserDefaultsManagement::sidebarVisibilityTodo();
    context.sidebarVisibilityTrash = UserDefaultsManagement::sidebarVisibilityTrash();
    context.sidebarVisibilityUntagged = UserDefaultsManagement::sidebarVisibilityUntagged();
    context.mathJaxPreview = UserDefaultsManagement::mathJaxPreview();
    context.fontSize = UserDefaultsManagement::fontSize();
    return context;
}
