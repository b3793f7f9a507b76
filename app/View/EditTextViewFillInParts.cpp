// A very long note reaches the document in parts, between events: the window answers while
// the rest comes in. The storage keeps the whole text meanwhile, so a save writes all of it;
// the editor takes no keys until the document holds all of it, and a note short enough to be
// filled at once is, as soon as a key, the focus or a place beyond what is in needs it.
#include "app/View/EditTextView.h"

#include "core/Business/Note.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace {

// One turn fills parts until this much time went.
constexpr qint64 turnMilliseconds = 8;
// Far more than a screen shows: what is in sight is in before the first paint.
constexpr qsizetype partLength = 64 * 1024;
// The scroll position is brought back once this much lies in the document after its place.
constexpr qsizetype sightMargin = 16 * 1024;

} // namespace

bool EditTextView::isFillingInParts() const {
    return m_textStorage && m_textStorage->isFilling();
}

void EditTextView::loadContent(const AttributedString &content) {
    stopFillingInParts();
    if (content.length() < fillsInPartsFrom) {
        if (m_loadUndrawn)
            m_textStorage->setAttributedStringUndrawn(content);
        else
            m_textStorage->setAttributedString(content);
        return;
    }
    m_loadUndrawn = false;
    m_readOnlyAfterFill = isReadOnly();
    setReadOnly(true);
    m_textStorage->setAttributedStringInParts(content, partLength);
    if (!m_textStorage->isFilling()) {
        setReadOnly(m_readOnlyAfterFill);
        return;
    }
    if (!m_fillTimer) {
        m_fillTimer = new QTimer(this);
        m_fillTimer->setSingleShot(true);
        m_fillTimer->setInterval(0);
        connect(m_fillTimer, &QTimer::timeout, this, &EditTextView::fillNextParts);
    }
    m_fillTimer->start();
}

void EditTextView::stopFillingInParts() {
    m_scrollRestoreWaits = false;
    if (m_fillTimer)
        m_fillTimer->stop();
}

void EditTextView::fillNextParts() {
    if (!m_textStorage)
        return;
    QElapsedTimer clock;
    clock.start();
    while (true) {
        // The pictures of a part have their room before its lines are laid out.
        if (textStorageProcessor)
            textStorageProcessor->loadImagesBefore(*m_textStorage, m_textStorage->nextPartEnd(partLength));
        if (!m_textStorage->fillNextPart(partLength) || clock.elapsed() >= turnMilliseconds)
            break;
    }
    if (m_scrollRestoreWaits)
        restoreScrollPositionIfFilled();
    if (m_textStorage->isFilling()) {
        m_fillTimer->start();
        return;
    }
    // An edit may have filled the rest already; the note is whole either way.
    endFilling();
}

void EditTextView::fillThrough(qsizetype end) {
    if (!isFillingInParts() || m_textStorage->length() >= waitsForFillFrom || end <= m_textStorage->filledLength())
        return;
    const qsizetype length = std::min(end, m_textStorage->length()) - m_textStorage->filledLength();
    if (textStorageProcessor)
        textStorageProcessor->loadImagesBefore(*m_textStorage, m_textStorage->nextPartEnd(length));
    if (m_textStorage->fillNextPart(length))
        return;
    stopFillingInParts();
    endFilling();
}

void EditTextView::fillRestNow() {
    if (m_textStorage)
        fillThrough(m_textStorage->length());
}

void EditTextView::endFilling() {
    setReadOnly(m_readOnlyAfterFill);
    updateFocusPolicy();
}

void EditTextView::restoreScrollPositionIfFilled() {
    EditorHost *controller = host;
    const std::optional<int> saved = note ? note->scrollPosition() : std::nullopt;
    const auto waits = [&] {
        return controller && saved && m_textStorage && m_textStorage->isFilling() &&
               *saved + sightMargin > m_textStorage->filledLength();
    };
    // A shorter note is shown at its place at once, as when it was filled in one turn.
    if (waits())
        fillThrough(*saved + sightMargin);
    m_scrollRestoreWaits = waits();
    if (controller && !m_scrollRestoreWaits)
        controller->restoreScrollPosition();
}
