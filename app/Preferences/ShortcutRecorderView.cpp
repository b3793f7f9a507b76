/*
 * Turns the key pressed after a click into a hot-key value. beginRecording() raises the recording
 * flag and takes the focus; while the flag is up, event() hands key presses straight to
 * keyPressEvent(), which stores the value, clears it or refuses the key. Esc, an accepted key, a
 * deletion and a loss of focus all end in resignFirstResponder(), which lowers the flag and puts
 * the title back.
 */
#include "app/Preferences/ShortcutRecorderView.h"

#include "core/KeyStroke.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr quint16 escapeKeyCode = 53;
constexpr quint16 deleteKeyCode = 51;
constexpr quint16 forwardDeleteKeyCode = 117;
}

ShortcutRecorderView::ShortcutRecorderView(QWidget *parent)
    : QWidget(parent), m_button(new QPushButton(tr("Record Shortcut"), this)) {
    // The view takes the keys, so the button never holds the focus itself.
    m_button->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &ShortcutRecorderView::beginRecording);
}

void ShortcutRecorderView::setShortcutValue(const std::optional<GlobalShortcut> &value) {
    m_shortcutValue = value;
    updateTitle();
}

void ShortcutRecorderView::beginRecording() {
    m_isRecording = true;
    m_button->setText(tr("Type Shortcut"));
    setFocus(Qt::OtherFocusReason);
}

bool ShortcutRecorderView::event(QEvent *event) {
    if (m_isRecording) {
        // While recording every key is ours: no menu shortcut, and Tab moves no focus.
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting the override makes Qt deliver the same key as an ordinary KeyPress, which
            // the branch below takes.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent *>(event));
            return true;
        }
    }
    return QWidget::event(event);
}

void ShortcutRecorderView::keyPressEvent(QKeyEvent *event) {
    if (!m_isRecording) {
        // Focused by the keyboard, the control works as its button does.
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
            m_button->click();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    const std::optional<KeyStroke> stroke = KeyStroke::from(*event);
    if (!stroke)
        return; // a modifier alone: the combination is still being typed
    if (stroke->keyCode == escapeKeyCode) {
        // clearFocus() brings a focus-out event only when the view holds the focus, so recording
        // is also ended by hand.
        clearFocus();
        resignFirstResponder();
        return;
    }
    if (stroke->keyCode == deleteKeyCode || stroke->keyCode == forwardDeleteKeyCode) {
        m_shortcutValue.reset();
    } else {
        const quint64 flags = stroke->modifierFlags & ModifierFlags::deviceIndependent;
        // A refused key leaves recording on and the old value in place: with the validator's
        // defaults Shift+K beeps, and the next key is tried.
        if (!stroke->keyCode || !shortcutValidator.isAcceptable(flags)) {
            QApplication::beep();
            return;
        }
        m_shortcutValue = GlobalShortcut(*stroke->keyCode, flags);
    }
    updateTitle();
    // The callback runs with the new value set but isRecording() still true; the button shows the
    // new combination once resignFirstResponder() has run.
    if (shortcutValueChange)
        shortcutValueChange(this);
    clearFocus();
    resignFirstResponder();
}

void ShortcutRecorderView::focusOutEvent(QFocusEvent *event) {
    resignFirstResponder();
    QWidget::focusOutEvent(event);
}

void ShortcutRecorderView::resignFirstResponder() {
    m_isRecording = false;
    updateTitle();
}

void ShortcutRecorderView::updateTitle() {
    if (m_isRecording)
        m_button->setText(tr("Type Shortcut"));
    else
        m_button->setText(m_shortcutValue ? m_shortcutValue->desktopDisplayString() : tr("Record Shortcut"));
}
