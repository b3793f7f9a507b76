// The context items whose target follows the focus.
#include "app/ContextItemDispatch.h"
#include "app/EditorViewController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowHosts.h"

#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"

#include <QApplication>
#include <QWidget>

namespace {

// Asks the window for its focus widget, which stays known while the window itself is inactive. The
// casts accept null, so a controller without a view falls through to the preview test. The preview
// is recognised by the controller, not by a widget class, and so comes last.
ContextItemDispatch::Focus focusOf(const EditorViewController &controller) {
    using ContextItemDispatch::Focus;
    const QWidget *content = controller.view();
    const QWidget *focused = content ? content->window()->focusWidget() : nullptr;
    if (qobject_cast<const SidebarOutlineView *>(focused))
        return Focus::sidebar;
    if (qobject_cast<const NotesTableView *>(focused))
        return Focus::noteList;
    if (qobject_cast<const EditTextView *>(focused))
        return Focus::editor;
    return controller.isPreviewFocused() ? Focus::preview : Focus::other;
}

}

void EditorViewController::qrRevealItem(QAction *sender) {
    MainWindowHost *main = mainViewController();
    if (!main)
        return;
    using namespace ContextItemDispatch;
    // target() weighs the item, the focus and whether this is a separate note window; none means
    // the command does nothing.
    switch (target(Item::reveal, focusOf(*this), isOpenedInNewWindow())) {
    case Target::sidebar:
        main->revealSidebarFolders(sender);
        break;
    case Target::notes:
        // Runs on the main window's controller, so the selection revealed is the one that
        // controller reports, even when the command came from a note window.
        mainWindowHost<EditorViewController>()->finderMenu();
        break;
    case Target::none:
        break;
    }
}

void EditorViewController::qrRenameItem(QAction *sender) {
    MainWindowHost *main = mainViewController();
    if (!main)
        return;
    using namespace ContextItemDispatch;
    // Same choice as for revealing, but both outcomes are carried out by the main window.
    switch (target(Item::rename, focusOf(*this), isOpenedInNewWindow())) {
    case Target::sidebar:
        main->renameSidebarFolder(sender);
        break;
    case Target::notes:
        // The main window's rename puts its title field into edit mode.
        main->renameMenu();
        break;
    case Target::none:
        break;
    }
}
