#include "app/View/EditorSplitView.h"

#include "app/ViewController.h"
#include "app/View/EditTextView.h"

EditorSplitView::EditorSplitView(QWidget *parent) : QSplitter(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("splitView"));
    setHandleWidth(1);
    setChildrenCollapsible(true);
    connect(this, &QSplitter::splitterMoved, this, [this] { panesResized(); });
}

void EditorSplitView::setShouldHideDivider(bool hide) {
    m_shouldHideDivider = hide;
    setHandleWidth(hide ? 0 : 1);
}

void EditorSplitView::resizeEvent(QResizeEvent *event) {
    QSplitter::resizeEvent(event);
    panesResized();
}

void EditorSplitView::panesResized() {
    ViewController *main = ViewController::shared();
    if (!main || !main->editor)
        return;
    main->editor->updateTextContainerInset();
    main->viewDidResize();
}
