// Opening a note in a window of its own.
#include "app/EditorViewController.h"

#include "app/AppDelegate.h"
#include "app/Helpers/WindowActivationOrder.h"
#include "app/Helpers/WindowFrame.h"
#include "app/MainWindowController.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "core/Business/Note.h"

#include <QGuiApplication>
#include <QTimer>

namespace {

constexpr int frameDelay = 100;

// Where the window system places windows itself, only the size is ours.
bool placesWindowsItself() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

void EditorViewController::openInNewWindow(const std::shared_ptr<Note> &note, const std::optional<QRect> &frame, bool preview) {
    if (!note)
        return;
    // The note windows go with the main window; without one, each goes when it is closed.
    MainWindowController *main = AppDelegate::mainWindowController;
    auto *controller = new NoteViewController(main);
    QWidget *window = controller->window();
    window->show();
    window->raise();
    window->activateWindow();
    controller->initWindow();

    controller->showNote(note, preview, this);
    AppDelegate::noteWindows.prepend(controller);
    WindowActivationOrder::track(window);
    if (main) {
        // The window's own history is offered while its editor has the focus.
        connect(controller, &EditorViewController::editorUndoManagerChanged, main, &MainWindowController::updateUndoStack);
        connect(controller->editorView(), &EditTextView::editableChanged, main, &MainWindowController::updateUndoStack);
    }

    QTimer::singleShot(frameDelay, controller, [controller, frame] {
        // A frame saved on a screen that is gone comes back on the nearest one.
        if (frame && placesWindowsItself())
            controller->window()->resize(frame->size());
        else if (frame)
            WindowFrame::place(*controller->window(), *frame);
        if (EditTextView *editor = controller->editorView())
            editor->setFocus(Qt::OtherFocusReason);
    });
}
