/*
 * Builds a bar of warning icon and wrapping text that starts hidden and is shown or hidden by
 * setLine(). Its visibility is the state itself: line() answers from it, with no separate flag to
 * keep in step.
 */
#include "app/View/NoteNoticeBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

NoteNoticeBar::NoteNoticeBar(QWidget *parent) : QFrame(parent), m_label(new QLabel(this)) {
    setObjectName(QStringLiteral("noteNoticeBar"));
    setFrameShape(QFrame::NoFrame);
    // The tool-tip colours: set off from the text in the light and the dark palette alike.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    auto *icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    m_label->setObjectName(QStringLiteral("noteNoticeLine"));
    m_label->setWordWrap(true);
    // Text holding < or & is shown as written instead of being read as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setForegroundRole(QPalette::ToolTipText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(m_label, 1);
    hide();
}

void NoteNoticeBar::setLine(const std::optional<QString> &line) {
    if (!line) {
        m_label->clear();
        hide();
        return;
    }
    m_label->setText(*line);
    show();
}

std::optional<QString> NoteNoticeBar::line() const {
    // isHidden() rather than !isVisible(): a bar shown inside a window that is not yet on screen
    // still reports its line.
    if (isHidden())
        return std::nullopt;
    return m_label->text();
}
