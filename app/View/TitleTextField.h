#pragma once

#include <QLineEdit>
#include <QPointer>

#include <memory>

class EditorHost;
class Note;

// The note's title above an editor. Read-only except during a rename, when it shows the note's
// file name and renames the file as the edit ends.
class TitleTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TitleTextField(QWidget *parent = nullptr);

    // Takes the focus back after a rename: the view that had it when the rename began.
    QPointer<QWidget> restoreResponder;
    // The controller whose editor's note the field names; none for a field on its own.
    EditorHost *host = nullptr;

    void editModeOn();
    void editModeOff();
    bool isEditing() const { return !isReadOnly(); }
    // Ends a rename: the note's file takes the typed name when it can.
    void textDidEndEditing();
    // The note's list row is refreshed and the focus handed back.
    void updateNotesTableView();

signals:
    // A double click on the field while it is not being edited.
    void doubleClicked();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::shared_ptr<Note> note() const;
    // The note's title in the field again.
    void updateTitle(const std::shared_ptr<Note> &note);

    bool m_ending = false;
};
