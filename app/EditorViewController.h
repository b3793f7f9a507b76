#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUndoStack>

#include <memory>
#include <optional>

class EditTextView;
class Note;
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
    // Shows the editor's note again; `force` goes on to the editor's fill. Nothing without a note.
    void refillEditArea(bool force);
    // After the editor's split view resized its panes.
    virtual void viewDidResize();

    // What commands act on: the main list's selection; none without a main window.
    std::optional<QList<std::shared_ptr<Note>>> getSelectedNotes() const;
    // Asks for the master password and unlocks the notes. Stand-in until locking lands:
    // asks nothing, unlocks nothing.
    virtual void unLock(const QList<std::shared_ptr<Note>> &notes);

    // --- Printing ---
    // The "Print" command: with any note selected, prints the note this editor shows.
    void printNotes(QObject *sender);
    // This editor's note as a page built for paper; nothing without a note.
    void printMarkdownPreview();

    // --- Folder commands ---
    // The settings sheet of the folder selected in the main window's sidebar, over that window;
    // nothing opens without a selected folder.
    void openProjectViewSettings();
};
