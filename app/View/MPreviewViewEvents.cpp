#include "app/View/MPreviewView.h"

#include "app/View/EditTextView.h"
#include "core/Business/Note.h"

#include <QAction>
#include <QChildEvent>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>

bool MPreviewView::event(QEvent *event) {
    // The engine's own widget takes the keys and clicks; it appears with the first page.
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType() && child != static_cast<QObject *>(m_rendering))
            child->installEventFilter(this);
    }
    return QWebEngineView::event(event);
}

bool MPreviewView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == focusProxy()) {
        if (event->type() == QEvent::KeyPress) {
            bool consumed = false;
            keyPressed(static_cast<QKeyEvent *>(event), consumed);
            if (consumed)
                return true;
        } else if (event->type() == QEvent::MouseButtonPress) {
            mousePressed();
        }
    }
    return QWebEngineView::eventFilter(watched, event);
}

void MPreviewView::keyPressed(QKeyEvent *event, bool &consumed) {
    if (event->key() == Qt::Key_Return && event->modifiers() == Qt::NoModifier) {
        consumed = true;
        leavePreview();
        return;
    }
    // Only this page's own last selection: another window's must not be pasted. The engine
    // gets no copy of its own, which would race with this one.
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::ControlModifier) {
        consumed = true;
        const std::optional<QString> selection = m_selection;
        QTimer::singleShot(0, this, [selection] {
            if (selection)
                QGuiApplication::clipboard()->setText(*selection);
        });
    }
}

void MPreviewView::mousePressed() {
    EditorHost *evc = editorVC;
    EditTextView *editor = evc ? evc->editorView() : nullptr;
    const std::shared_ptr<Note> shown = editor ? editor->note : nullptr;
    if (!shown)
        return;
    if (shown->container() == NoteContainer::encryptedTextPack && !shown->isUnlocked())
        evc->unLock({shown});
    else if (shown->contentLength() == 0)
        leavePreview();
}

void MPreviewView::leavePreview() {
    const HostPointer<EditorHost> evc = editorVC;
    if (!evc)
        return;
    // On the next turn, once the key or click is done with the page: leaving removes it.
    QTimer::singleShot(0, evc.object(), [evc] {
        if (!evc)
            return;
        evc->disablePreview();
        evc->focusEditor();
    });
}

void MPreviewView::contextMenuEvent(QContextMenuEvent *event) {
    // The page's standard menu, only while the engine asks for one; a reload would lose the
    // note's page for the bare template.
    QMenu *menu = createStandardContextMenu();
    if (QAction *reload = pageAction(QWebEnginePage::Reload))
        menu->removeAction(reload);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
