/*
 * Joins the main window to its content and keeps the saved frame and the active undo stack up to
 * date. Signals drive both: moves and resizes restart a timer that ends in saveFrame(), while
 * changes of focus, editability or shown note lead to updateUndoStack(). Bringing the window
 * forward runs from makeNew() through showWindow(), which loads the content before anything is
 * shown.
 */
#include "app/MainWindowController.h"

#include "app/AppDelegate.h"
#include "app/Helpers/ApplicationVisibility.h"
#include "app/Helpers/FrameAutosave.h"
#include "app/Helpers/WindowSizeHelper.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"
#include "app/ViewController.h"
#include "core/UserDefaultsManagement.h"

#include <QApplication>

// The order matters: the undo stacks join the group before the menus are built on it, and
// windowDidLoad() comes last because it connects to both the window and the content.
MainWindowController::MainWindowController()
    : m_window(std::make_unique<MainWindow>()), m_viewController(std::make_shared<ViewController>()) {
    m_window->setCentralWidget(m_viewController->view());
    m_undoGroup.addStack(&notesListUndoManager);
    m_undoGroup.addStack(m_viewController->editorUndoManager());
    MainMenu::build(*m_window, m_undoGroup);
    windowDidLoad();
}

MainWindowController::~MainWindowController() {
    // A window that is already hidden saved its frame when it was hidden.
    if (m_window->isVisible())
        saveFrame();
    // Cleared only if it still points here, so a controller registered later keeps its place.
    if (AppDelegate::mainWindowController == this)
        AppDelegate::mainWindowController = nullptr;
    // Focus moves while the window closes; the undo stacks are going.
    disconnect(qApp, nullptr, this, nullptr);
    // The content first: its background work still reaches the views.
    m_viewController.reset();
}

MainWindow *MainWindowController::shared() {
    return AppDelegate::mainWindowController ? AppDelegate::mainWindowController->window() : nullptr;
}

void MainWindowController::windowDidLoad() {
    AppDelegate::mainWindowController = this;
    m_window->setWindowTitle(AppDelegate::appTitle());
    // Every state but active counts, and the hiding also saves the frame through the hidden
    // signal.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && UserDefaultsManagement::hideOnDeactivate())
            m_window->hide();
    });

    // The frame is saved once moving or resizing has paused, and when the window goes.
    m_frameSaving.setSingleShot(true);
    // Each start() begins the wait again, so a drag reporting a move every 100 ms is saved once,
    // 500 ms after the last one.
    m_frameSaving.setInterval(500);
    connect(&m_frameSaving, &QTimer::timeout, this, &MainWindowController::saveFrame);
    // The overload is named because start() also exists with an interval; this one keeps the
    // interval set above.
    connect(m_window.get(), &MainWindow::moved, &m_frameSaving, qOverload<>(&QTimer::start));
    connect(m_window.get(), &MainWindow::hidden, this, &MainWindowController::saveFrame);
    connect(m_window.get(), &MainWindow::resized, this, [this] {
        m_frameSaving.start();
        windowDidResize();
    });
    connect(m_window.get(), &MainWindow::shown, this, [this] { m_viewController->viewDidAppear(); });
    connect(m_window.get(), &MainWindow::fullScreenChanged, this, [this](bool fullScreen) {
        if (fullScreen)
            windowDidEnterFullScreen();
        else
            windowDidExitFullScreen();
    });

    connect(qApp, &QApplication::focusChanged, this, &MainWindowController::updateUndoStack);
    connect(m_viewController->mainEditor(), &EditTextView::editableChanged, this, &MainWindowController::updateUndoStack);
    // Each note shown brings its own history.
    connect(m_viewController.get(), &EditorViewController::editorUndoManagerChanged, this, [this] {
        // A stack has to belong to the group before it can be made active, so it is added first.
        // Adding one that is already there changes nothing.
        m_undoGroup.addStack(m_viewController->editorUndoManager());
        updateUndoStack();
    });
    updateUndoStack();
}

void MainWindowController::showWindow() {
    m_viewController->viewDidLoad();
    // Clears the minimised flag alone, so a maximised or full-screen window comes back in that
    // state.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void MainWindowController::makeNew() {
    // Activating the app shows what was hidden, then this window comes in front of it.
    ApplicationVisibility::unhide();
    showWindow();
    refreshEditArea(true);
}

// The search field gets the focus when asked for or on the sidebar's first launch, otherwise the
// edit area does. A resize comes through here with false, so it moves the focus too.
void MainWindowController::refreshEditArea(bool focusSearch) {
    ViewController *content = m_viewController.get();
    const SidebarOutlineView *sidebar = content->sidebarView();
    if (focusSearch || (sidebar && sidebar->isFirstLaunch))
        content->focusSearchField();
    else
        content->focusEditArea();
    if (EditTextView *editor = content->mainEditor())
        editor->updateTextContainerInset();
}

void MainWindowController::windowDidResize() {
    refreshEditArea(false);
}

// The editor's stack is chosen only while an EditTextView in this very window has the focus and
// the main editor is editable. A read-only editor, a focus elsewhere or no focus at all gives the
// note list's stack.
QUndoStack *MainWindowController::windowWillReturnUndoManager() {
    const QWidget *focused = QApplication::focusWidget();
    const EditTextView *editor = m_viewController->mainEditor();
    const bool inEditor = focused && focused->window() == m_window.get()
        && qobject_cast<const EditTextView *>(focused) && !qobject_cast<const NotesTableView *>(focused);
    if (inEditor && editor && editor->isEditable())
        return m_viewController->editorUndoManager();
    return &notesListUndoManager;
}

// The focused widget's window decides, or the active window when nothing has the focus. If its
// content is a NoteViewController, that controller's stack is used, and a null one leaves the
// group with no active stack. Any other case goes to windowWillReturnUndoManager().
void MainWindowController::updateUndoStack() {
    const QWidget *focused = QApplication::focusWidget();
    const QWidget *window = focused ? focused->window() : QApplication::activeWindow();
    if (const auto *note = qobject_cast<const NoteViewController *>(EditorViewController::contentViewController(window))) {
        QUndoStack *stack = note->windowWillReturnUndoManager();
        if (stack)
            m_undoGroup.addStack(stack);
        m_undoGroup.setActiveStack(stack);
        return;
    }
    m_undoGroup.setActiveStack(windowWillReturnUndoManager());
}

void MainWindowController::windowDidEnterFullScreen() {
    // Stored before the sidebar check, so the setting is already current while that check runs.
    UserDefaultsManagement::setFullScreen(true);
    m_viewController->checkSidebarConstraint();
}

void MainWindowController::windowDidExitFullScreen() {
    UserDefaultsManagement::setFullScreen(false);
    m_viewController->checkSidebarConstraint();
}

void MainWindowController::handleTitleBarDoubleClick() {
    WindowSizeHelper::handleTitleBarDoubleClick(m_window.get());
}

void MainWindowController::saveFrame() {
    // A save can come from hiding or from the destructor while the timer is still running;
    // stopping it avoids a second save of the same frame.
    m_frameSaving.stop();
    FrameAutosave::save(*m_window, MainWindow::frameAutosaveName());
}
