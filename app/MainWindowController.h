#pragma once

#include <QObject>
#include <QTimer>
#include <QUndoGroup>
#include <QUndoStack>

#include <memory>

class MainWindow;
class ViewController;

// The controller of the one main window: its registration with the delegate, its saved frame,
// where the focus goes when it is brought forward or resized, which undo stack serves it, and
// full screen. Its content is the ViewController.
class MainWindowController : public QObject {
    Q_OBJECT
public:
    MainWindowController();
    ~MainWindowController() override;

    // The window of the delegate's main window controller; null when there is none.
    static MainWindow *shared();

    MainWindow *window() const { return m_window.get(); }
    ViewController *viewController() const { return m_viewController.get(); }

    // Undo of the note list's deletions; serves the window whenever the editor does not.
    QUndoStack notesListUndoManager;
    // Follows windowWillReturnUndoManager(); the Edit menu's Undo and Redo act on it.
    QUndoGroup &undoGroup() { return m_undoGroup; }

    void windowDidLoad();
    // Shows the window, key and in front; the first time this loads the library.
    void showWindow();
    void makeNew();
    void refreshEditArea(bool focusSearch);
    void windowDidResize();
    QUndoStack *windowWillReturnUndoManager();
    void windowDidEnterFullScreen();
    void windowDidExitFullScreen();
    // A double click on the window's title area (or the sidebar's header strip).
    void handleTitleBarDoubleClick();

private:
    void updateUndoStack();
    void saveFrame();

    // Declared first: the content goes before the window that holds its views.
    std::unique_ptr<MainWindow> m_window;
    std::shared_ptr<ViewController> m_viewController;
    QUndoGroup m_undoGroup;
    QTimer m_frameSaving;
};
