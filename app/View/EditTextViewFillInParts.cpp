// A very long note reaches the document in parts, between events: the window answers while
// the rest comes in. The storage keeps the whole text meanwhile, so a save writes all of it;
// the editor takes no keys until the document holds all of it.
#include "app/View/EditTextView.h"

#include "core/Business/Note.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"

#include <QElapsedTimer>
#include <QTimer>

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
    setReadOnly(m_readOnlyAfterFill);
    updateFocusPolicy();
}

void EditTextView::restoreScrollPositionIfFilled() {
    EditorHost *controller = host;
    const std::optional<int> saved = note ? note->scrollPosition() : std::nullopt;
    m_scrollRestoreWaits = controller && saved && m_textStorage && m_textStorage->isFilling() &&
                           *saved + sightMargin > m_textStorage->filledLength();
    if (controller && !m_scrollRestoreWaits)
        controller->restoreScrollPosition();
}
