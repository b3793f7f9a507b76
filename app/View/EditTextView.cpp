#include "app/View/EditTextView.h"

#include "app/EditorViewController.h"
#include "app/ViewController.h"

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

void EditTextView::updateTextContainerInset() {}

void EditTextView::changeEvent(QEvent *event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange)
        emit editableChanged();
}
