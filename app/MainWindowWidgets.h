#pragma once

class ClickableTextField;
class EditTextView;
class EditorSplitView;
class NotesTableView;
class ProjectSettingsViewController;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;
class SearchTextField;
class SidebarOutlineView;
class SidebarSplitView;
class TitleBarView;
class TitleTextField;

// The main window's widgets, handed out for tests; the widgets ask their hosts, and the other
// controllers ask the main window's, instead of reaching each other. The main window's
// controller implements it (ViewControllerWidgets.cpp).
class MainWindowWidgets {
public:
    virtual ~MainWindowWidgets() = default;

    virtual NotesTableView *noteListView() const = 0;
    virtual EditTextView *mainEditor() const = 0;
    virtual SidebarOutlineView *sidebarView() const = 0;
    virtual SidebarSplitView *sidebarSplit() const = 0;
    virtual EditorSplitView *editorSplit() const = 0;
    virtual SearchTextField *searchTextField() const = 0;
    virtual ClickableTextField *lockedFolderLabel() const = 0;
    virtual QToolButton *shareMenuButton() const = 0;
    virtual TitleBarView *titleBar() const = 0;
    virtual TitleTextField *titleTextField() const = 0;
    virtual QLabel *counterLabel() const = 0;
    virtual QLabel *notesCounterLabel() const = 0;
    virtual QWidget *editorCounterBar() const = 0;
    virtual QWidget *notesCounterBar() const = 0;
    virtual QToolButton *lockButton() const = 0;
    virtual QToolButton *subfolderButton() const = 0;
    virtual QMenu *fileMenu() const = 0;
    // The folder settings sheet opened last; null before the first.
    virtual ProjectSettingsViewController *projectSettingsSheet() const = 0;
    // Null leaves the window without a sidebar for what asks for it; tests put it back.
    virtual void setSidebarView(SidebarOutlineView *sidebar) = 0;
};
