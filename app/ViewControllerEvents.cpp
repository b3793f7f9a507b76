/*
 * Keeps the list's header, its row height and the editor's insets in step with the window and its
 * split panes.
 */
#include "app/ViewController.h"

#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarSplitView.h"
#include "core/UserDefaultsManagement.h"

#include <QSplitter>
#include <QVBoxLayout>

// A sidebar of 50 pixels or less counts as collapsed. At width 0 the top margin is the header
// padding plus 24, in full screen the padding alone. The other margins are kept.
void ViewController::checkSidebarConstraint() {
    const QList<int> sizes = sidebarSplitView->sizes();
    const int sidebarWidth = sizes.isEmpty() ? 0 : sizes.first();
    const bool fullScreen = m_view->window()->isFullScreen();
    // With the sidebar collapsed the search field moves clear of the window's title bar buttons.
    const int extra = !fullScreen && sidebarWidth <= 50 ? 24 : 0;
    QMargins margins = m_notesLayout->contentsMargins();
    margins.setTop(SearchTextField::headerVerticalPadding + extra);
    m_notesLayout->setContentsMargins(margins);
}

void ViewController::setTableRowHeight() {
    notesTableView->setRowHeight(UserDefaultsManagement::cellSpacing() + 21);
    notesTableView->reloadData();
}

void ViewController::viewDidResize() {
    // Until the shared controller exists, neither the margin nor the base class's resize handling
    // runs.
    ViewController *main = shared();
    if (!main)
        return;
    main->checkSidebarConstraint();
    EditorViewController::viewDidResize();
}

void ViewController::splitViewWillResizeSubviews() {
    if (editor)
        editor->updateTextContainerInset();
}
