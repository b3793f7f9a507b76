// The windows open at quit, for the next start to open again.
#include "app/AppDelegate.h"

#include "app/Helpers/WindowActivationOrder.h"
#include "app/Helpers/WindowStateFile.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "app/ViewController.h"
#include "core/Business/Note.h"

#include <QApplication>
#include <QHash>
#include <QWidget>

void AppDelegate::saveWindowsState() {
    QList<QWidget *> windows;
    QHash<QWidget *, NoteViewController *> controllers;
    for (const QPointer<EditorViewController> &controller : noteWindows) {
        auto *noteWindow = qobject_cast<NoteViewController *>(controller.data());
        if (!noteWindow || !noteWindow->window())
            continue;
        windows.append(noteWindow->window());
        controllers.insert(noteWindow->window(), noteWindow);
    }

    QList<WindowStateFile::Entry> entries;
    const QWidget *keyWindow = QApplication::activeWindow();
    for (QWidget *window : WindowActivationOrder::sortedBackToFront(windows)) {
        const EditTextView *editor = controllers.value(window)->editor;
        if (!editor || !editor->note)
            continue;
        entries.append({editor->note->url(), window->geometry(), false, window == keyWindow, editor->isPreviewEnabled()});
    }
    if (const ViewController *main = ViewController::shared(); main && main->editor && main->editor->note) {
        const QWidget *window = main->view()->window();
        entries.append({main->editor->note->url(), window->geometry(), true, window == keyWindow, main->editor->isPreviewEnabled()});
    }
    // A failed write keeps the file of the last quit.
    WindowStateFile::write(WindowStateFile::path(), entries);
}
