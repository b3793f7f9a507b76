#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUndoStack>

#include <memory>

class EditTextView;
class Note;
class QAbstractScrollArea;
class QLabel;
class QLineEdit;
class QWidget;

// The controller behind every note editor: the main window's and each note window's. Holds the
// editor's views, its timers and the undo history of the note it shows; the editing commands
// build on it.
class EditorViewController : public QObject {
    Q_OBJECT
public:
    explicit EditorViewController(QObject *parent = nullptr);
    ~EditorViewController() override;

    // The controller whose content fills this window: the main window's or a note window's;
    // null for any other window.
    static EditorViewController *contentViewController(const QWidget *window);

    // The controller's content; its window is the editor's window.
    virtual QWidget *view() const { return nullptr; }

    // --- Views, set by the subclass before initView() ---
    QPointer<EditTextView> vcEditor;
    // The note's title above the editor.
    QPointer<QLineEdit> vcTitleLabel;
    // Laid over the editor while it shows no note ("None Selected") or a locked one ("Locked").
    QPointer<QLabel> vcNonSelectedLabel;
    // What holds the editor's text; the page of a previewed note is laid over it.
    QPointer<QAbstractScrollArea> vcEditorScrollView;

    // --- Timers; each exists from the start, so stopping one is always safe ---
    // Breaks the typing undo group after a pause.
    QTimer breakUndoTimer;

    // The undo history the window offers while the editor is focused and editable: the shown
    // note's own, or this controller's until a note is shown.
    QUndoStack *editorUndoManager() const;
    void setEditorUndoManager(QUndoStack *stack);

    // Set-up once the view references are set.
    virtual void initView();
    // The editor takes the focus only when it shows a note as text that is not encrypted.
    void focusEditArea();
    // After the editor's split view resized its panes.
    virtual void viewDidResize();

    // --- Titles ---
    // The note's folder path (and its name, unless that is a UUID) in the title field and the
    // window title.
    void updateTitle(const std::shared_ptr<Note> &note);
    // The application's display name in both.
    void dropTitle();

    // Scrolls the editor to the note's saved place and ends the load's scroll lock.
    void restoreScrollPosition();

signals:
    // The undo history to offer changed: another note was shown.
    void editorUndoManagerChanged();

private:
    QUndoStack m_ownUndoManager;
    QPointer<QUndoStack> m_editorUndoManager;
};
