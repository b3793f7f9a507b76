#pragma once

#include <QList>

#include <memory>

class Note;
class QLineEdit;

// What the widgets around an editor ask of the controller of their window: the note its editor
// shows, the title over it, and the main window's list. Every editor controller implements it.
class EditorHost {
public:
    virtual ~EditorHost() = default;

    // The note of the controller's editor; none when it shows none.
    virtual std::shared_ptr<Note> editorNote() const = 0;
    // Whether the field is the title over the controller's editor.
    virtual bool isTitleLabel(const QLineEdit *field) const = 0;
    virtual void updateTitle(const std::shared_ptr<Note> &note) = 0;
    virtual QList<std::shared_ptr<Note>> lockUnlocked(const QList<std::shared_ptr<Note>> &notes) = 0;
    // The main window's list, whichever window asks: the note's row drawn again, and the note
    // moved to its sorted place.
    virtual void reloadRow(const std::shared_ptr<Note> &note) = 0;
    virtual void reSort(const std::shared_ptr<Note> &note) = 0;
    // The panes around the editor resized: its text keeps its margins, a shown page renders again.
    virtual void editorPanesResized() = 0;
};
