#pragma once

#include <QPointer>
#include <QWidget>

class EditTextView;

// The area behind a window's editor: painted in the editor's background colour; a press in it
// (the margins around the text) goes to that window's editor.
class EditorView : public QWidget {
    Q_OBJECT
public:
    explicit EditorView(QWidget *parent = nullptr);

    // The editor of this view's own window.
    void setEditor(EditTextView *editor) { m_editor = editor; }
    EditTextView *editor() const { return m_editor; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The event, in the editor's text area, at the nearest point inside it.
    void forward(QMouseEvent *event);

    QPointer<EditTextView> m_editor;
};
