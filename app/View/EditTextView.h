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

    void initTextStorage();
    // Applies the appearance settings.
    void configure();
    // Shows nothing: no text, no note, read-only.
    void clear();
    bool isEditable() const { return !isReadOnly(); }
    bool isPreviewEnabled() const { return m_previewEnabled; }
    // The mode alone; the note's own state is left as it is.
    void changePreviewState(bool enabled) { m_previewEnabled = enabled; }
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
};
