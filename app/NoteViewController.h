#pragma once

#include "app/EditorViewController.h"

#include <QPointer>

#include <memory>

class EditTextView;
class QIcon;
class QAbstractScrollArea;
class QLabel;
class QToolButton;
class QUndoStack;
class QWidget;
class TitleBarView;
class TitleTextField;

// The controller of a note opened in a window of its own: a title bar with the note's title and
// the share, preview and lock buttons over the editor. It owns its window; closing the window
// ends the controller.
class NoteViewController : public EditorViewController {
    Q_OBJECT
public:
    // Builds the window, not yet shown or set up.
    explicit NoteViewController(QObject *parent = nullptr);
    ~NoteViewController() override;

    QWidget *view() const override;
    QWidget *window() const { return m_window.get(); }

    // --- The window's widgets, for tests and the lock-all command; the editor is editorView(). ---
    TitleTextField *titleTextField() const;
    QToolButton *lockButton() const;

    // Title, background, a centred 800 x 600 frame on its screen, then the editor.
    void initWindow();
    // The note in the window's editor, as its page with `preview`; a locked note asks for its
    // password, with `sender` as the command's sender.
    void showNote(const std::shared_ptr<Note> &note, bool preview, QObject *sender);
    void setLockButtonIcon(const QIcon &icon);
    // The text keeps its margins and a shown page renders again once resizing pauses.
    void windowDidResize();
    // This window leaves the list of note windows.
    void windowWillClose();
    // The note's history while an editable editor of this window has the focus; none otherwise.
    QUndoStack *windowWillReturnUndoManager() const;
    // A double click on the title renames the note, as in the main window; without a note it is
    // the window's title-bar double click. The editor gets the focus back afterwards.
    void switchTitleToEditMode();

    static constexpr int defaultWidth = 800;
    static constexpr int defaultHeight = 600;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();

    // --- The window's views ---
    QPointer<QToolButton> shareButton;
    QPointer<QToolButton> previewButton;
    QPointer<QToolButton> lockUnlockButton;
    QPointer<TitleTextField> titleLabel;
    QPointer<EditTextView> editor;
    QPointer<QAbstractScrollArea> m_editorScrollView;
    QPointer<TitleBarView> titleBarView;
    QPointer<QLabel> m_nonSelectedLabel;

    std::unique_ptr<QWidget> m_window;
};
