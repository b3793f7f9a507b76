// The windows open at quit, for the next start to open again.
#include "app/AppDelegate.h"

#include "app/Helpers/WindowActivationOrder.h"
#include "app/Helpers/WindowFrame.h"
#include "app/MainWindowHosts.h"
#include "app/MainWindowRequests.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "core/Business/Note.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QTimer>
#include <QWidget>

QList<WindowStateFile::Entry> AppDelegate::openWindows() {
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
        const EditTextView *editor = controllers.value(window)->editorView();
        if (!editor || !editor->note)
            continue;
        entries.append({editor->note->url(), WindowFrame::of(*window), false, window == keyWindow, editor->isPreviewEnabled()});
    }
    if (const MainWindowRequests *main = mainWindowHost<MainWindowRequests>(); main && main->editorNote()) {
        const QWidget *window = main->view()->window();
        entries.append({main->editorNote()->url(), WindowFrame::of(*window), true, window == keyWindow,
                        main->mainEditor()->isPreviewEnabled()});
    }
    return entries;
}

void AppDelegate::saveWindowsState() {
    // A failed write keeps the file of the last quit.
    WindowStateFile::write(WindowStateFile::path(), m_windowsAtQuit.value_or(openWindows()));
}

void AppDelegate::takeWindowsAtQuit() {
    // Whatever asked for the quit (the menu, a signal, the end of the session, a restart).
    m_windowsAtQuit = openWindows();
    // A window that refuses to close keeps the run going; the next quit takes them again.
    QTimer::singleShot(0, this, [this] {
        if (!m_terminating)
            m_windowsAtQuit.reset();
    });
}
