#pragma once

#include <QObject>
#include <QPointer>
#include <QUndoStack>

class EditTextView;
class QWidget;

// The controller behind every note editor: the main window's and each note window's. Holds the
// editor's views and its undo stack; the editing commands build on it.
class EditorViewController : public QObject {
    Q_OBJECT
public:
    explicit EditorViewController(QObject *parent = nullptr);
    ~EditorViewController() override;

    // Set by the subclass before initView().
    QPointer<EditTextView> vcEditor;
    QPointer<QWidget> vcNonSelectedLabel;

    // This editor's edits, kept across the notes it shows; the window hands it out while the
    // editor is focused and editable.
    QUndoStack editorUndoManager;

    // Set-up once the view references are set.
    virtual void initView();
    // The editor takes the focus only when it shows a note as text that is not a locked pack.
    void focusEditArea();
    // After the editor's split view resized its panes.
    virtual void viewDidResize();
};
