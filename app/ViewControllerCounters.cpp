/*
 * Builds the counter bars below the editor and the note list, and keeps their labels current. A
 * request for the editor's count is moved to the main thread, held back while someone types in a
 * long note, then counted on a queue, and the result returns to the main thread to be shown. A
 * request number shared by these steps lets only the newest result reach the label. The list's
 * count is read directly from the table, and two small getters report the selected sidebar row.
 */
#include "app/ViewController.h"

#include "app/View/NotesCounterView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"
#include "core/AttributedString.h"
#include "core/Business/Note.h"
#include "core/Business/SidebarItem.h"
#include "core/Extensions/StringCounts.h"
#include "core/MainQueue.h"
#include "core/Operation.h"
#include "core/UserDefaultsManagement.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int counterBarHeight = 45;
// A text this long takes milliseconds to count: counted at every key, it competes with drawing.
constexpr qsizetype countedAtEveryKey = 64 * 1024;
// Serves twice: requests closer together than this count as typing, and the pause timer waits this
// long after the last one.
constexpr int typingPauseMs = 300;
constexpr int editorCounterSpacing = 2;

// Returns the label and hands the bar back through `bar`. Both are owned through their Qt parents,
// so the caller deletes neither.
QLabel *addCounterBar(QVBoxLayout &layout, QWidget &parent, const QString &name, QPointer<QWidget> &bar) {
    bar = new NotesCounterView(&parent);
    bar->setObjectName(name + QStringLiteral("View"));
    bar->setFixedHeight(counterBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    auto *label = new QLabel(bar);
    label->setObjectName(name);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(label);
    layout.addWidget(bar);
    return label;
}

// The part of `text` the range names, or nothing when it does not fit or would cut a
// character in two.
std::optional<QString> countedPart(const QString &text, const TextRange &range) {
    // Checked before mid(), which would quietly clip the range: in a text of 10, location 8 with
    // length 3 ends at 11 and is refused.
    if (range.location < 0 || range.length < 0 || range.upperBound() > text.size())
        return std::nullopt;
    // Positions are UTF-16 units. An emoji at 2 and 3 makes position 3 a split, whether the range
    // starts or ends there; the text's own start and end cannot split anything.
    const auto splitsPair = [&](qsizetype at) {
        return at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate();
    };
    if (splitsPair(range.location) || splitsPair(range.upperBound()))
        return std::nullopt;
    return text.mid(range.location, range.length);
}

}

// The editor area must already have a QVBoxLayout, and the list's layout must exist. The spacer
// goes in directly before the editor's bar, where updateCounterVisibility looks for it by index.
void ViewController::buildCounters(QWidget *editorArea) {
    auto *editorLayout = qobject_cast<QVBoxLayout *>(editorArea->layout());
    editorLayout->addSpacing(editorCounterSpacing);
    counter = addCounterBar(*editorLayout, *editorArea, QStringLiteral("counter"), editorCounterView);
    notesCounter = addCounterBar(*m_notesLayout, *notesListCustomView, QStringLiteral("notesCounter"), notesCounterView);
}

void ViewController::updateCounterVisibility() {
    const bool hide = UserDefaultsManagement::hideCounters();
    // The list's bar also goes when the panes are stacked, while the editor's bar depends on the
    // setting alone.
    const bool horizontal = hide || UserDefaultsManagement::horizontalOrientation();
    if (notesCounterView) {
        notesCounterView->setFixedHeight(horizontal ? 0 : counterBarHeight);
        notesCounterView->setHidden(horizontal);
    }
    if (editorCounterView) {
        editorCounterView->setFixedHeight(hide ? 0 : counterBarHeight);
        editorCounterView->setHidden(hide);
        if (auto *layout = qobject_cast<QVBoxLayout *>(editorCounterView->parentWidget()->layout())) {
            // The spacer stands just above the bar.
            const int at = layout->indexOf(editorCounterView) - 1;
            if (QLayoutItem *item = at >= 0 ? layout->itemAt(at) : nullptr; item && item->spacerItem()) {
                item->spacerItem()->changeSize(0, hide ? 0 : editorCounterSpacing, QSizePolicy::Minimum, QSizePolicy::Fixed);
                // A spacer's new size takes effect only once the layout is told to work out its
                // geometry again.
                layout->invalidate();
            }
        }
    }
}

// Without a range, or with an empty one, the whole note is counted. Calls from other threads come
// back through the main queue, so the timer, the remembered note and the request number are
// touched on the main thread only.
void ViewController::updateCounters(const std::shared_ptr<Note> &note, std::optional<TextRange> charRange) {
    if (!MainQueue::isMainThread()) {
        MainQueue::async([weak = weak_from_this(), note, charRange] {
            if (const auto self = weak.lock())
                self->updateCounters(note, charRange);
        });
        return;
    }
    // Has to be worked out before the next lines restart the clock and replace the remembered
    // note. The very first request, a change of note and a null note are not typing.
    const bool typing = m_lastCounterRequest.isValid() && m_lastCounterRequest.elapsed() < typingPauseMs &&
                        note && note == m_countedNote.lock();
    m_lastCounterRequest.start();
    m_countedNote = note;
    m_countedRange = charRange;
    // For a note of 70,000 characters with requests at 0 and 100 ms, the first is counted at once
    // and the second at about 400 ms, if no other follows.
    if (typing && note->contentLength() > countedAtEveryKey) {
        counterQueue.cancelAllOperations();
        // Moving the number on also discards a count that has finished but not yet been shown.
        ++m_counterRequest;
        // Single-shot doubles as the mark that the timer is set up, so the connection is made
        // once. The handler reads the remembered note and range when it fires, and so counts the
        // latest request.
        if (!m_counterPause.isSingleShot()) {
            m_counterPause.setSingleShot(true);
            m_counterPause.setInterval(typingPauseMs);
            connect(&m_counterPause, &QTimer::timeout, this, [this] {
                if (const std::shared_ptr<Note> counted = m_countedNote.lock())
                    countNow(counted, m_countedRange);
            });
        }
        m_counterPause.start();
        return;
    }
    // A count made now replaces the one still waiting.
    m_counterPause.stop();
    countNow(note, charRange);
}

void ViewController::countNow(const std::shared_ptr<Note> &note, std::optional<TextRange> charRange) {
    counterQueue.cancelAllOperations();
    // Cancellation alone misses a count that finished before this request: the number decides.
    const quint64 request = ++m_counterRequest;
    // The number has already moved on, so an older count cannot fill the label again after it is
    // cleared.
    if (!note) {
        if (counter)
            counter->clear();
        return;
    }
    // The text is taken here, so the operation works on its own string and never reads the note
    // from the queue.
    QString text = note->contentString();
    counterQueue.addOperation(std::make_shared<Operation>(
        [weak = weak_from_this(), request, charRange, text = std::move(text)](Operation &operation) {
            QString result;
            // A bare caret has length 0 and counts the whole text. A range that countedPart
            // refuses leaves the result empty, which blanks the label.
            if (charRange && charRange->length >= 1) {
                if (const auto part = countedPart(text, *charRange))
                    result = QStringLiteral("W: %1 | C: %2").arg(countWords(*part)).arg(countChars(*part));
            } else {
                result = QStringLiteral("W: %1 | C: %2").arg(countWords(text)).arg(countChars(text));
            }
            if (operation.isCancelled())
                return;
            // Labels belong to the main thread, and the number is compared there, at the last
            // moment before the text is set.
            MainQueue::async([weak, request, result = std::move(result)] {
                const auto self = weak.lock();
                if (self && self->counter && request == self->m_counterRequest)
                    self->counter->setText(result);
            });
        }));
}

// Counts the selected rows, or the whole list when none is selected: 3 chosen out of 120 show "N:
// 3", none chosen "N: 120".
void ViewController::updateNotesCounter() {
    if (!notesCounter || !notesTableView)
        return;
    qsizetype count = notesTableView->selectionModel() ? notesTableView->selectionModel()->selectedRows().size() : 0;
    if (count < 1)
        count = notesTableView->countNotes();
    notesCounter->setText(QStringLiteral("N: %1").arg(count));
}

std::optional<SidebarItemType> ViewController::getSidebarType() const {
    if (const auto item = getSidebarItem())
        return item->type;
    return std::nullopt;
}

// Null both without a sidebar and without a selected row, which getSidebarType passes on as no
// type.
std::shared_ptr<SidebarItem> ViewController::getSidebarItem() const {
    if (!sidebarOutlineView)
        return nullptr;
    const QModelIndex row = sidebarOutlineView->selectedRow();
    return row.isValid() ? sidebarOutlineView->sidebarModel().item(row) : nullptr;
}
