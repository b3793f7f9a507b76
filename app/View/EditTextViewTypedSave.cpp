// Saving what is typed. A note's saved copy shares the editor's buffer, so in a very long note
// the key after a save copies the whole text out of it: there the save waits for a pause in
// typing and makes a copy of its own, part by part between events, and the keys in between
// copy nothing.
#include "app/View/EditTextView.h"

#include "core/Business/Note.h"
#include "core/TextStorage.h"

#include <QTimer>

namespace {

constexpr int typingPauseMilliseconds = 500;
// Copied in one turn: a millisecond or two.
constexpr qsizetype copyPartLength = 2 * 1024 * 1024;

} // namespace

void EditTextView::save() {
    if (!note || !m_textStorage)
        return;
    if (m_textStorage->length() < savesAfterPauseFrom) {
        note->saveAttributed(m_textStorage->attributedString());
        return;
    }
    m_typingToSave = note;
    // Begun before this edit, the copy is out of date.
    m_typedCopy = QString();
    if (!m_typingSaveTimer) {
        m_typingSaveTimer = new QTimer(this);
        m_typingSaveTimer->setSingleShot(true);
        connect(m_typingSaveTimer, &QTimer::timeout, this, &EditTextView::copyTypedPart);
    }
    m_typingSaveTimer->start(typingPauseMilliseconds);
}

void EditTextView::copyTypedPart() {
    if (!m_typingToSave || m_typingToSave != note || !m_textStorage)
        return saveTypedNow();
    const QString &text = m_textStorage->string();
    if (m_typedCopy.isNull())
        m_typedCopy.reserve(text.size());
    m_typedCopy += QStringView(text).mid(m_typedCopy.size(), copyPartLength);
    if (m_typedCopy.size() < text.size())
        return m_typingSaveTimer->start(0);
    saveTypedNow();
}

void EditTextView::saveTypedNow() {
    if (m_typingSaveTimer)
        m_typingSaveTimer->stop();
    QString copied = std::exchange(m_typedCopy, QString());
    const std::shared_ptr<Note> typedInto = std::exchange(m_typingToSave, nullptr);
    if (!typedInto || typedInto != note || !m_textStorage)
        return;
    AttributedString copy = m_textStorage->attributedString();
    // Whatever the parts did not copy yet is copied now.
    if (copied.size() == copy.length())
        copy.adoptBuffer(std::move(copied));
    else
        copy.unshare();
    typedInto->saveAttributed(copy);
}
