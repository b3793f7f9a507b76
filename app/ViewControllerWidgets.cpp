// The main window's widgets, handed out for tests.
#include "app/ViewController.h"

#include "app/View/ClickableTextField.h"
#include "app/View/EditorSplitView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "app/View/SidebarSplitView.h"
#include "app/View/TitleBarView.h"
#include "app/View/TitleTextField.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>

// Each getter passes back a pointer the controller already holds, creating nothing and checking
// nothing, so a caller sees null if the member is null. The getters are const, yet the widgets
// they return are not, so a caller can change the live window through them. The one setter works
// the other way and replaces a stored pointer.
SidebarSplitView *ViewController::sidebarSplit() const {
    return sidebarSplitView;
}

EditorSplitView *ViewController::editorSplit() const {
    return splitView;
}

SearchTextField *ViewController::searchTextField() const {
    return search;
}

ClickableTextField *ViewController::lockedFolderLabel() const {
    return lockedFolder;
}

QToolButton *ViewController::shareMenuButton() const {
    return shareButton;
}

TitleBarView *ViewController::titleBar() const {
    return titleBarView;
}

TitleTextField *ViewController::titleTextField() const {
    return titleLabel;
}

QLabel *ViewController::counterLabel() const {
    return counter;
}

QLabel *ViewController::notesCounterLabel() const {
    return notesCounter;
}

QWidget *ViewController::editorCounterBar() const {
    return editorCounterView;
}

QWidget *ViewController::notesCounterBar() const {
    return notesCounterView;
}

QToolButton *ViewController::lockButton() const {
    return lockUnlock;
}

QToolButton *ViewController::subfolderButton() const {
    return subfolderToggle;
}

QMenu *ViewController::fileMenu() const {
    return noteMenu;
}

// The smart pointer keeps its hold on the sheet, so the caller must not delete the result or keep
// it past the controller's own hold. An empty holder gives null.
ProjectSettingsViewController *ViewController::projectSettingsSheet() const {
    return projectSettingsViewController.get();
}

// Only the pointer is replaced: the earlier sidebar is neither deleted nor detached here, and the
// new one is not put into the split view.
void ViewController::setSidebarView(SidebarOutlineView *sidebar) {
    sidebarOutlineView = sidebar;
}
