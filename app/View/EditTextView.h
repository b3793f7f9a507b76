#pragma once

#include <QPointer>
#include <QTextEdit>

#include <memory>

class EditorViewController;
class Note;
class ViewController;

// The editor of one note. Without a note it is empty and read-only.
class EditTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit EditTextView(QWidget *parent = nullptr);

    std::shared_ptr<Note> note;
    QPointer<EditorViewController> editorViewController;
    // The main window's controller when this is the main window's editor.
    QPointer<ViewController> viewDelegate;
    // The preview of the note, whose page takes the focus while it is shown; none until a
    // preview is made.
    QPointer<QWidget> markdownView;

    void initTextStorage();
    // Applies the appearance settings.
    void configure();
    // Shows the note: its text, or its locked state. `highlight` marks the current search
    // terms; without `force` a note already shown is left as it is.
    void fill(const std::shared_ptr<Note> &note, bool highlight, bool force);
    // Shows nothing: no text, no note, read-only.
    void clear();
    // The note selected in the main window's list.
    std::shared_ptr<Note> getSelectedNote() const;
    // The find bar over the text; text-finder action 1 shows it, 11 hides it.
    bool isFindBarVisible() const { return m_findBarVisible; }
    void performTextFinderAction(int tag);
    bool isEditable() const { return !isReadOnly(); }
    bool isPreviewEnabled() const { return m_previewEnabled; }
    // The mode alone; the note's own state is left as it is.
    void changePreviewState(bool enabled) { m_previewEnabled = enabled; }
    void disablePreviewEditorAndNote();
    void scrollToCursor() { ensureCursorVisible(); }
    // The horizontal text inset: a column of "lineWidth" centred in the editor, or the margin.
    double getInsetWidth() const;
    // Applies it, after the editor's width may have changed.
    void updateTextContainerInset();

signals:
    void editableChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    bool m_previewEnabled = false;
    bool m_findBarVisible = false;
};
