#pragma once

#include <QSplitter>

// The split view between the note list and the editor.
class EditorSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit EditorSplitView(QWidget *parent = nullptr);

    bool shouldHideDivider() const { return m_shouldHideDivider; }
    void setShouldHideDivider(bool hide);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The main window's editor keeps its margins and a shown page follows the new width.
    void panesResized();

    bool m_shouldHideDivider = false;
};
