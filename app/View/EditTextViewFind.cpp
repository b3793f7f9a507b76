/*
 * Runs find and replace in the editor: it shows and hides the find bar, steps through matches,
 * replaces one or all of them and marks those in sight. The methods share m_findMatches, which a
 * search fills from the storage's string and from which stepping, marks and status read. While the
 * bar shows, a change of the document searches again and scrolling redraws the marks; hiding drops
 * both connections and empties the matches. A replacement goes through insertText and save, then
 * searches again, since the old ranges no longer fit the text.
 */
#include "app/View/EditTextView.h"
#include "app/View/EditorFindBar.h"
#include "app/View/EditorScrollView.h"
#include "app/View/TextFinderAction.h"
#include "core/TextStorage.h"
#include "core/UserDataService.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// Tells the find marks from the editor's other extra selections.
constexpr int findMarkProperty = QTextFormat::UserProperty + 41;

// QTextEdit takes its extra selections as one whole list, so those set by others are carried over,
// in order, whenever the marks change.
QList<QTextEdit::ExtraSelection> withoutFindMarks(const QList<QTextEdit::ExtraSelection> &selections) {
    QList<QTextEdit::ExtraSelection> kept;
    for (const QTextEdit::ExtraSelection &selection : selections)
        if (!selection.format.hasProperty(findMarkProperty))
            kept.append(selection);
    return kept;
}

} // namespace

// Null when the editor's parent is not such a frame, so callers have to check.
EditorScrollView *EditTextView::editorScrollView() const {
    return qobject_cast<EditorScrollView *>(parentWidget());
}

// The frame knows best; without one, the flag kept by performTextFinderAction answers.
bool EditTextView::isFindBarVisible() const {
    if (const EditorScrollView *frame = editorScrollView())
        return frame->isFindBarVisible();
    return m_findBarVisible;
}

void EditTextView::setContentTopInset(int inset) {
    const QMargins margins = viewportMargins();
    setViewportMargins(margins.left(), inset, margins.right(), margins.bottom());
}

// Works without a frame too, with less effect: showing and hiding then only set the flag, a search
// string is only stored, and stepping uses whatever matches there are.
void EditTextView::performTextFinderAction(int tag) {
    EditorScrollView *frame = editorScrollView();
    EditorFindBar *bar = frame ? frame->findBar() : nullptr;
    switch (tag) {
    case showFindInterface:
    case showReplaceInterface: {
        m_findBarVisible = true;
        if (!bar || !m_textStorage)
            return;
        // Only an editable text can take replacements.
        bar->setReplaceVisible(tag == showReplaceInterface && isEditable());
        // Read before the bar is shown, so connecting and the first search happen only on opening.
        // Asking again for an open bar just switches the replace part and takes the focus.
        const bool wasVisible = frame->isFindBarVisible();
        frame->setFindBarVisible(true);
        if (!wasVisible) {
            // The text's edits and scrolling keep the marks current while the bar shows.
            connect(m_textStorage->document(), &QTextDocument::contentsChanged, this, &EditTextView::findTextDidChange,
                    Qt::UniqueConnection);
            // Scrolling leaves the matches as they are and only changes which of them are in
            // sight.
            connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &EditTextView::updateFindMarks,
                    Qt::UniqueConnection);
            const QString &shared = UserDataService::instance().findString();
            // setText() with the text already there emits no textChanged, so in that case the
            // search is started directly. An empty shared term leaves the field's own text in use.
            if (bar->searchField->text() != shared && !shared.isEmpty())
                bar->searchField->setText(shared);
            else
                findTermChanged(bar->searchField->text());
        }
        bar->searchField->setFocus(Qt::ShortcutFocusReason);
        bar->searchField->selectAll();
        return;
    }
    case nextMatch:
        // Hiding emptied the matches, so the bar is shown first, which searches again, and only
        // then is there something to step to.
        if (bar && !frame->isFindBarVisible())
            performTextFinderAction(showFindInterface);
        findNext();
        return;
    case previousMatch:
        if (bar && !frame->isFindBarVisible())
            performTextFinderAction(showFindInterface);
        findPrevious();
        return;
    case setSearchString: {
        const QString selected = textCursor().selectedText();
        if (selected.isEmpty())
            return;
        // Kept even without a bar; the next opening reads it back.
        UserDataService::instance().setFindString(selected);
        if (bar)
            bar->searchField->setText(selected);
        return;
    }
    case hideFindInterface: {
        m_findBarVisible = false;
        if (!bar)
            return;
        // Asked before the bar is hidden, as hiding moves the focus away from its fields.
        const bool focusInBar = bar->isAncestorOf(QApplication::focusWidget());
        if (m_textStorage) {
            disconnect(m_textStorage->document(), &QTextDocument::contentsChanged, this,
                       &EditTextView::findTextDidChange);
            disconnect(verticalScrollBar(), &QScrollBar::valueChanged, this, &EditTextView::updateFindMarks);
        }
        m_findMatches.search(QStringView(), QString());
        setExtraSelections(withoutFindMarks(extraSelections()));
        frame->setFindBarVisible(false);
        if (focusInBar)
            setFocus(Qt::OtherFocusReason);
        return;
    }
    default:
        return;
    }
}

// Searches the whole text but leaves the selection alone, so the caret does not move while a term
// is typed.
void EditTextView::findTermChanged(const QString &term) {
    if (!m_textStorage)
        return;
    UserDataService::instance().setFindString(term);
    m_findMatches.search(m_textStorage->string(), term);
    updateFindMarks();
}

void EditTextView::findNext() {
    if (!m_textStorage)
        return;
    // Forward looks from the end of the selection and backward from its start: with 10 to 14
    // selected, next asks from 14 and previous from 10, so neither meets the selected match again.
    stepToMatch(m_findMatches.next(selectedRange().upperBound()));
}

void EditTextView::findPrevious() {
    if (!m_textStorage)
        return;
    stepToMatch(m_findMatches.previous(selectedRange().location));
}

// Without a match the selection stays, but marks and status are still brought up to date.
void EditTextView::stepToMatch(std::optional<TextRange> match) {
    if (match) {
        setSelectedRange(*match);
        ensureCursorVisible();
    }
    updateFindMarks();
}

void EditTextView::replaceCurrentMatch() {
    const EditorScrollView *frame = editorScrollView();
    if (!frame || !m_textStorage || !note || !isEditable())
        return;
    const std::optional<std::size_t> current = m_findMatches.current();
    // With no current match the first call only goes to one, so nothing is replaced before it has
    // been shown.
    if (!current) {
        findNext();
        return;
    }
    // A copy, because the search below rebuilds the ranges.
    const TextRange match = m_findMatches.ranges()[*current];
    const std::optional<std::pair<TextRange, AttributedString>> edit =
        FindMatches::replacingAll(m_textStorage->attributedString(), {match}, frame->findBar()->replaceField->text());
    if (!edit)
        return;
    insertText(edit->second, edit->first);
    save();
    // On from the replacement, which never counts as a match of its own.
    const qsizetype after = edit->first.location + edit->second.length();
    // If the edit covers 10 to 13 and brings five characters, after is 15: the search goes on
    // behind the new text, even when that contains the term.
    m_findMatches.search(m_textStorage->string(), m_findMatches.term());
    setSelectedRange(TextRange(after, 0));
    stepToMatch(m_findMatches.next(after));
}

void EditTextView::replaceAllMatches() {
    const EditorScrollView *frame = editorScrollView();
    if (!frame || !m_textStorage || !note || !isEditable())
        return;
    // All replacements come back as one range with its new text, so a single insertText brings
    // them in and one undo takes them back.
    const std::optional<std::pair<TextRange, AttributedString>> edit = FindMatches::replacingAll(
        m_textStorage->attributedString(), m_findMatches.ranges(), frame->findBar()->replaceField->text());
    if (!edit)
        return;
    insertText(edit->second, edit->first);
    save();
    setSelectedRange(TextRange(edit->first.location + edit->second.length(), 0));
    // A replacement that contains the term is found and marked again here, but never replaced a
    // second time.
    m_findMatches.search(m_textStorage->string(), m_findMatches.term());
    updateFindMarks();
}

// Only the matches in sight become extra selections: a two-letter term can meet tens of
// thousands of places in a long note, and the layout walks every extra selection it is given.
void EditTextView::updateFindMarks() {
    if (!m_textStorage || m_updatingMarks)
        return;
    // Setting the selections may lead back here; the nested call then returns at once, and the
    // flag is reset on every way out.
    const QScopedValueRollback guard(m_updatingMarks, true);
    QList<QTextEdit::ExtraSelection> selections = withoutFindMarks(extraSelections());
    if (isFindBarVisible() && !m_findMatches.ranges().empty()) {
        const QRect area = viewport()->rect();
        // Whole blocks are taken, from the start of the one at the top to the end of the one at
        // the bottom, so a match in a partly visible paragraph is not lost.
        const qsizetype from = cursorForPosition(area.topLeft()).block().position();
        const QTextBlock last = cursorForPosition(area.bottomRight()).block();
        const qsizetype to = last.position() + last.length();
        const auto [first, end] = m_findMatches.meeting(from, to);
        QTextCharFormat mark;
        mark.setBackground(TextStorage::highlightColor());
        mark.setProperty(findMarkProperty, true);
        QTextDocument *doc = m_textStorage->document();
        // The indexes are half-open: end is one past the last match to mark.
        for (std::size_t i = first; i < end; ++i) {
            const TextRange &range = m_findMatches.ranges()[i];
            QTextCursor cursor(doc);
            cursor.setPosition(int(range.location));
            cursor.setPosition(int(range.upperBound()), QTextCursor::KeepAnchor);
            selections.append(QTextEdit::ExtraSelection{cursor, mark});
        }
    }
    // Also done with no marks to add, which is how old ones go away.
    setExtraSelections(selections);
    updateFindStatus();
}

// The text changed under the marks: find again, keeping the current match in place.
void EditTextView::findTextDidChange() {
    if (!m_textStorage)
        return;
    const std::optional<std::size_t> current = m_findMatches.current();
    // A new search may renumber the matches, so the current one is remembered by where it starts;
    // -1 means there was none.
    const qsizetype at = current ? m_findMatches.ranges()[*current].location : -1;
    m_findMatches.search(m_textStorage->string(), m_findMatches.term());
    if (at >= 0)
        m_findMatches.restoreCurrent(at);
    updateFindMarks();
}

void EditTextView::updateFindStatus() {
    if (const EditorScrollView *frame = editorScrollView()) {
        const std::optional<std::size_t> current = m_findMatches.current();
        // Shown counting from one, with 0 for no current match: index 2 of seven matches is passed
        // as 3 and 7.
        frame->findBar()->updateStatus(current ? int(*current) + 1 : 0, int(m_findMatches.ranges().size()));
    }
}
