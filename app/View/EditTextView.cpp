#include "app/View/EditTextView.h"

#include "core/UserDefaultsManagement.h"

#include <QEvent>

EditTextView::EditTextView(QWidget *parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("editor"));
    setReadOnly(true);
}

void EditTextView::initTextStorage() {}

void EditTextView::configure() {}

void EditTextView::clear() {
    QTextEdit::clear();
    note.reset();
    setReadOnly(true);
}

double EditTextView::getInsetWidth() const {
    const float lineWidth = static_cast<float>(UserDefaultsManagement::lineWidth());
    const float margin = static_cast<float>(UserDefaultsManagement::marginSize());
    const float width = static_cast<float>(this->width());
    // 1000 stands for no limit.
    if (lineWidth == 1000.0f || lineWidth >= width - 2 * margin)
        return margin;
    return (width - lineWidth) / 2;
}

void EditTextView::updateTextContainerInset() {
    const int inset = static_cast<int>(getInsetWidth());
    const QMargins current = viewportMargins();
    setViewportMargins(inset, current.top(), inset, current.bottom());
}

void EditTextView::changeEvent(QEvent *event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange)
        emit editableChanged();
}
