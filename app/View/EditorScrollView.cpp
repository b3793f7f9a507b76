/*
 * Places a notice bar, an editor and a find bar by hand, without a QLayout. layOut computes all
 * three rectangles and runs on a resize, a changed notice, a new editor and the showing of the
 * find bar. setEditor also ties the find bar's callbacks to the editor, and until it has run
 * setFindBarVisible does nothing.
 */
#include "app/View/EditorScrollView.h"

#include "app/View/EditTextView.h"
#include "app/View/EditorFindBar.h"
#include "app/View/NoteNoticeBar.h"

#include <QScrollBar>

#include <algorithm>

EditorScrollView::EditorScrollView(QWidget *parent)
    : QWidget(parent), m_findBar(new EditorFindBar(this)), m_noticeBar(new NoteNoticeBar(this)) {
    setObjectName(QStringLiteral("editorScrollView"));
    m_findBar->hide();
}

void EditorScrollView::setNotice(const std::optional<QString> &line) {
    if (line == m_noticeBar->line())
        return;
    m_noticeBar->setLine(line);
    layOut();
}

void EditorScrollView::setEditor(EditTextView *editor) {
    m_editor = editor;
    editor->setParent(this);
    editor->show();
    // A widget given a new parent lands on top of its siblings, so the find bar has to be raised
    // above the editor again.
    m_findBar->raise();
    m_findBar->onSearch = [this](const QString &term) {
        if (m_editor)
            m_editor->findTermChanged(term);
    };
    // Turns an EditTextView method into a callback. The editor is checked at each call, so the
    // callback does nothing once the editor is destroyed.
    const auto forward = [this](void (EditTextView::*step)()) {
        return [this, step] {
            if (m_editor)
                (m_editor.data()->*step)();
        };
    };
    m_findBar->onNext = forward(&EditTextView::findNext);
    m_findBar->onPrevious = forward(&EditTextView::findPrevious);
    m_findBar->onReplace = forward(&EditTextView::replaceCurrentMatch);
    m_findBar->onReplaceAll = forward(&EditTextView::replaceAllMatches);
    m_findBar->onDone = [this] {
        if (m_editor)
            m_editor->performTextFinderAction(11);
    };
    layOut();
}

bool EditorScrollView::isFindBarVisible() const {
    // isVisible would also be false while a parent is hidden; this asks only about the bar's own
    // state.
    return !m_findBar->isHidden();
}

void EditorScrollView::setFindBarVisible(bool visible) {
    if (!m_editor)
        return;
    if (visible) {
        // Saved on the first show only. A second show in a row would otherwise store the enlarged
        // margin as the one to restore.
        if (!contentInsetBeforeFind)
            contentInsetBeforeFind = m_editor->contentTopInset();
        m_editor->setContentTopInset(findBarInset);
        m_editor->verticalScrollBar()->setValue(0);
        m_findBar->show();
        m_findBar->raise();
        layOut();
        return;
    }
    m_findBar->hide();
    if (contentInsetBeforeFind) {
        m_editor->setContentTopInset(int(*contentInsetBeforeFind));
        contentInsetBeforeFind.reset();
        // Back within the shorter or longer range.
        QScrollBar *bar = m_editor->verticalScrollBar();
        bar->setValue(std::clamp(bar->value(), bar->minimum(), bar->maximum()));
    }
}

void EditorScrollView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layOut();
}

void EditorScrollView::layOut() {
    const int wrapped = m_noticeBar->heightForWidth(width());
    // heightForWidth gives -1 for a widget whose height does not depend on its width; the size
    // hint is used then. A hidden notice takes 0.
    const int notice = m_noticeBar->isHidden() ? 0 : wrapped > 0 ? wrapped : m_noticeBar->sizeHint().height();
    m_noticeBar->setGeometry(0, 0, width(), notice);
    if (m_editor)
        m_editor->setGeometry(rect().adjusted(0, notice, 0, 0));
    // The scroll bar stays in reach beside the bar.
    const QScrollBar *bar = m_editor ? m_editor->verticalScrollBar() : nullptr;
    const int scrollBar = bar && bar->isVisible() ? bar->width() : 0;
    // Both find rows need 59 pixels, so they fit within the inset of 60 that the text leaves free.
    m_findBar->setGeometry(0, notice, width() - scrollBar, std::min(findBarInset, m_findBar->sizeHint().height()));
    m_noticeBar->raise();
}
