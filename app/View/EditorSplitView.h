#pragma once

#include <QColor>
#include <QSplitter>

class EditorHost;

// The split view between the note list and the editor. The list may be narrowed to nothing.
class EditorSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit EditorSplitView(QWidget *parent = nullptr);

    // The main window's controller, whose editor the panes hold.
    EditorHost *host = nullptr;

    bool shouldHideDivider() const { return m_shouldHideDivider; }
    void setShouldHideDivider(bool hide);
    int dividerThickness() const { return m_shouldHideDivider ? 0 : 1; }
    // The named colour "divider", else the palette's.
    QColor dividerColor() const;

protected:
    QSplitterHandle *createHandle() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The main window's editor keeps its margins and a shown page follows the new width.
    void panesResized();

    bool m_shouldHideDivider = false;
};
