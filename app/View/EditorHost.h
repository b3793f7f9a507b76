#pragma once

#include "app/View/HostPointer.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

class EditTextView;
class Note;
class QAbstractScrollArea;
class QDialog;
class QLabel;
class QLineEdit;
class QObject;
class QString;
class QUndoStack;
class QUrl;
class QWidget;
class SidebarOutlineView;

// What the widgets around an editor ask of the controller of their window: the note its editor
// shows, the title over it, and the main window's list. Every editor controller implements it.
class EditorHost {
public:
    virtual ~EditorHost() = default;

    // The controller whose content the window is; none for any other window.
    static HostPointer<EditorHost> ofWindow(const QWidget *window);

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

    // --- The controller's own editor and the views around it ---
    virtual bool isNoteWindow() const = 0;
    virtual EditTextView *editorView() const = 0;
    virtual QLineEdit *titleField() const = 0;
    // Laid over the editor while it shows no note or a locked one.
    virtual QLabel *nonSelectedLabel() const = 0;
    virtual QAbstractScrollArea *editorScrollView() const = 0;
    virtual void refillEditArea(bool force) = 0;
    virtual void updateNoteNotice() = 0;
    virtual void setEditorUndoManager(QUndoStack *stack) = 0;
    virtual void restoreScrollPosition() = 0;
    virtual void dropTitle() = 0;
    // The editor takes the focus unless it shows a page or an encrypted note.
    virtual void focusEditor() = 0;
    virtual void togglePreview(QObject *sender) = 0;
    virtual void disablePreview() = 0;
    virtual void unLock(const QList<std::shared_ptr<Note>> &notes) = 0;
    // The sheet the window shows; none once it is closed.
    virtual void setAlert(QDialog *sheet) = 0;
    // Ends the typing undo group's timer.
    virtual void stopBreakUndoTimer() = 0;

    // --- The main window's, whichever window asks ---
    virtual std::shared_ptr<Note> listSelectedNote() const = 0;
    virtual const QLineEdit *searchField() const = 0;
    virtual void textViewDidChangeSelection(EditTextView *textView) = 0;
    // The counters under the list count the note's text; none empties them.
    virtual void countNote(const std::shared_ptr<Note> &note) = 0;
    // The sidebar's tags; none while there is no sidebar.
    virtual std::optional<QStringList> sidebarTags() const = 0;
    virtual SidebarOutlineView *sidebarView() const = 0;
    // Notes edited since their last tag scan; none while there is no main window.
    virtual QList<std::shared_ptr<Note>> *tagScanQueue() const = 0;

    // --- The application's ---
    virtual QString appTitle() const = 0;
    virtual bool settingsWereReset() const = 0;
    // Opens the application's own links; `firstAsWritten` is the first one as the text wrote it.
    virtual void openInApp(const QList<QUrl> &urls, const QString &firstAsWritten) = 0;
};
