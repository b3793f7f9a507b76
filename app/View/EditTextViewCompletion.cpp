// Completion while typing: note titles after "[[", known tags after "#", and the highlighter's
// languages after a code fence. The pop-up only offers; the editor inserts a choice itself.
#include "app/View/EditTextView.h"

#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/Extensions/SearchFolding.h"
#include "core/Extensions/StringSlicing.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"
#include "core/highlighter/CodeHighlighter.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSet>
#include <QStringListModel>

#include <algorithm>
#include <utility>

namespace {

// Only Return on a row inserts; Tab and a click close the list and leave the text as typed. A
// list that offers nothing for the row (nothing is completed at the caret any more, or the tag is
// typed out) takes no Return: the editor gets it. Keys typed fast reach the editor before the
// list follows them, so a Return first brings the list up to date with what was typed.
class CompletionKeys : public QObject {
public:
    // The pop-up is passed to QObject as the parent, so it owns this filter and the callbacks go
    // when it does. The callbacks are the only route to the editor's completion state; the filter
    // keeps none of its own.
    CompletionKeys(QAbstractItemView *popup, QWidget *editor, std::function<bool(const QString &)> offers,
                   std::function<void(const QString &)> choose, std::function<void()> hidden,
                   std::function<void()> refresh)
        : QObject(popup), m_popup(popup), m_editor(editor), m_offers(std::move(offers)), m_choose(std::move(choose)),
          m_hidden(std::move(hidden)), m_refresh(std::move(refresh)) {
        // The completer put its own filter on the pop-up earlier, and Qt runs the newest filter
        // first, so Return and Tab are settled here before the completer can act on them.
        popup->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_popup)
            return false;
        // Arrives for every way of closing, including the hide() calls below, so the session ends
        // in one place. The event itself goes on to the pop-up.
        if (event->type() == QEvent::Hide) {
            m_hidden();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_refresh();
            // Read only after the refresh, which can replace the rows, select another one or hide
            // the pop-up.
            const QModelIndex current = m_popup->currentIndex();
            if (!m_popup->isVisible() || !current.isValid() || !m_offers(current.data().toString())) {
                // Hidden before the key is passed on, so the editor handles Return with no list
                // open. Returning true then keeps the pop-up from handling the same key a second
                // time.
                m_popup->hide();
                QCoreApplication::sendEvent(m_editor, event);
                return true;
            }
            // Chosen before the list hides: hiding ends a word session.
            m_choose(current.data().toString());
            m_popup->hide();
            return true;
        }
        // The key is swallowed along with the list, so no tab character gets into the note.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            m_popup->hide();
            return true;
        }
        // Any other key goes on to the completer, which hands typing to the editor while the
        // pop-up is open.
        return false;
    }

private:
    QAbstractItemView *m_popup;
    QWidget *m_editor;
    std::function<bool(const QString &)> m_offers;
    std::function<void(const QString &)> m_choose;
    std::function<void()> m_hidden;
    std::function<void()> m_refresh;
};

// wordBefore() and noteWords() share this test, so the partial word and the candidates are split
// by the same rule. It looks at one UTF-16 unit, so a character coded as a surrogate pair ends a
// word.
bool isWordUnit(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The word being typed before the caret, for the note's own word completion.
TextRange wordBefore(const QString &text, qsizetype caret) {
    // In "say foo_b" with the caret at 9 the walk stops at 4, which gives location 4 and length 5.
    // A caret at 0 or right after a space gives an empty range.
    qsizetype start = caret;
    while (start > 0 && isWordUnit(text.at(start - 1)))
        --start;
    return TextRange(start, caret - start);
}

// The note's words that begin with the partial word, each once.
QStringList noteWords(const QString &text, const QString &partial) {
    // Compared with case, so "Note" and "note" are both listed if the text has both.
    QSet<QString> seen;
    QStringList words;
    qsizetype i = 0;
    while (i < text.length()) {
        while (i < text.length() && !isWordUnit(text.at(i)))
            ++i;
        const qsizetype start = i;
        while (i < text.length() && isWordUnit(text.at(i)))
            ++i;
        const QString word = text.mid(start, i - start);
        // The word must be longer than the partial one, so what is already typed in full is not
        // offered. For "no" the text "Note no north" gives "Note" and "north". The length test
        // also drops the empty word left when the text ends in punctuation.
        if (word.length() > partial.length() && word.startsWith(partial, Qt::CaseInsensitive) && !seen.contains(word)) {
            seen.insert(word);
            words.append(word);
        }
    }
    std::sort(words.begin(), words.end(), [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    return words;
}

// Lowers both sides first, so names that differ only in case rank as equal.
bool caseInsensitiveLess(const QString &a, const QString &b) {
    return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0;
}

} // namespace

// Null until complete() first has something to show.
QCompleter *EditTextView::completer() const { return m_completer; }

// Worked out from the text and caret at each call and never stored, so the list, the Return check
// and the insertion each see the state of their own moment.
CompletionContext EditTextView::detectCompletionContext() const {
    if (!m_textStorage)
        return CompletionContext::none();
    return CompletionContext::detect(m_textStorage->string(), selectedRange().location,
                                     note ? note->codeBlockRangesCache() : std::nullopt, note != nullptr,
                                     UserDefaultsManagement::inlineTags());
}

TextRange EditTextView::rangeForUserCompletion() const {
    const qsizetype caret = selectedRange().location;
    // The force flag counts too, because complete() asks for the range before completions() has
    // turned that flag into a running session.
    if (isSystemCompletionSession || forceSystemAutocomplete)
        return m_textStorage ? wordBefore(m_textStorage->string(), caret) : TextRange(caret, 0);
    return detectCompletionContext().range(caret);
}

// No value and an empty list come to the same for complete(): it closes the pop-up. The passed
// range serves the word session only; the other kinds take theirs from the context.
std::optional<QStringList> EditTextView::completions(TextRange partialWordRange, int &indexOfSelectedItem) {
    if (!m_textStorage)
        return std::nullopt;
    const QString &text = m_textStorage->string();
    // The exchange stands first so that the one-time flag is cleared even when a session is
    // already running. From here the session flag keeps later calls on the note's words until a
    // choice, a hidden list or an empty result ends it.
    if (std::exchange(forceSystemAutocomplete, false) || isSystemCompletionSession) {
        isSystemCompletionSession = true;
        return noteWords(text, safeSubstring(text, partialWordRange));
    }
    indexOfSelectedItem = 0;
    const CompletionContext context = detectCompletionContext();
    const qsizetype caret = selectedRange().location;
    const QString typed = safeSubstring(text, context.range(caret));
    switch (context.kind) {
    case CompletionContext::Kind::none:
        return std::nullopt;
    case CompletionContext::Kind::wikiLink: {
        const QList<std::shared_ptr<Note>> notes = typed.isEmpty() ? storage.noteList() : storage.getByContains(typed);
        QStringList titles;
        for (const std::shared_ptr<Note> &candidate : notes) {
            const QString title = candidate->title();
            // The title is tested again here, whatever the storage matched on. For "Plan" the
            // title "Plans" stays, "plan" stays too, and the exact "Plan" is left out as already
            // typed.
            if (title.isEmpty() || (!typed.isEmpty() && (!title.contains(typed, Qt::CaseInsensitive) || title == typed)))
                continue;
            titles.append(title);
        }
        // Plain string order goes by code unit, so "Zoo" comes before "apple".
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    case CompletionContext::Kind::tag: {
        std::optional<QStringList> allTags = host ? host->sidebarTags() : std::nullopt;
        if (!allTags)
            return std::nullopt;
        QStringList tags = std::move(*allTags);
        if (!typed.isEmpty()) {
            const QString folded = foldForSearch(typed);
            // A tag equal to the typed text stays in the list; it is the Return check in
            // complete() that turns it down.
            tags.erase(std::remove_if(tags.begin(), tags.end(),
                                      [&folded](const QString &tag) { return !foldedStartsWith(tag, folded); }),
                       tags.end());
            if (tags.isEmpty())
                return std::nullopt;
        }
        std::sort(tags.begin(), tags.end());
        return tags;
    }
    case CompletionContext::Kind::codeBlock: {
        const std::shared_ptr<CodeHighlighter> highlighter = NotesTextProcessor::getHighlighter();
        QStringList languages = highlighter ? highlighter->getLanguages() : QStringList();
        std::sort(languages.begin(), languages.end());
        // The empty row comes first and is the one preselected, so Return straight after the fence
        // makes a block without a language.
        if (typed.isEmpty()) {
            languages.prepend(QString());
            return languages;
        }
        // Names that begin with the typed text go ahead of those that merely contain it: for "c",
        // "cpp" comes before "basic". Each group is sorted by itself, so the joined list is not in
        // one overall order.
        QStringList starting;
        QStringList containing;
        for (const QString &language : std::as_const(languages)) {
            if (language.startsWith(typed, Qt::CaseInsensitive))
                starting.append(language);
            else if (language.contains(typed, Qt::CaseInsensitive))
                containing.append(language);
        }
        std::sort(starting.begin(), starting.end(), caseInsensitiveLess);
        std::sort(containing.begin(), containing.end(), caseInsensitiveLess);
        if (starting.isEmpty() && containing.isEmpty())
            return std::nullopt;
        return starting + containing;
    }
    }
    return std::nullopt;
}

void EditTextView::complete() {
    // The list made now follows every key typed so far: a completion queued before is done.
    m_completionQueued = false;
    if (!m_textStorage || !note)
        return;
    const TextRange range = rangeForUserCompletion();
    int selected = 0;
    const std::optional<QStringList> candidates = completions(range, selected);
    if (!candidates || candidates->isEmpty()) {
        // Cleared by hand, because the pop-up may not exist yet or may already be hidden, and then
        // no hide event would do it.
        isSystemCompletionSession = false;
        if (m_completer)
            m_completer->popup()->hide();
        return;
    }
    // Built once, at the first list that has rows; later calls only change the model's strings.
    if (!m_completer) {
        m_completer = new QCompleter(this);
        m_completionModel = new QStringListModel(m_completer);
        m_completer->setModel(m_completionModel);
        m_completer->setCompletionMode(QCompleter::PopupCompletion);
        // The rows come in an order of their own, so the completer must not assume a sorted model
        // when it searches.
        m_completer->setModelSorting(QCompleter::UnsortedModel);
        m_completer->setMaxVisibleItems(10);
        m_completer->setWidget(this);
        new CompletionKeys(
            m_completer->popup(), this,
            [this](const QString &candidate) {
                if (isSystemCompletionSession)
                    return true;
                const CompletionContext context = detectCompletionContext();
                // With the tag typed out in full, a choice would add nothing but a space, so
                // Return goes to the editor instead.
                if (context.kind == CompletionContext::Kind::tag)
                    return safeSubstring(m_textStorage->string(), context.range(selectedRange().location)) != candidate;
                return context.kind != CompletionContext::Kind::none;
            },
            [this](const QString &word) {
                // The range is taken at the moment of choice, so it covers what was typed since
                // the list was made. The last two arguments are what insertCompletion() demands
                // before it inserts a link, tag or language.
                insertCompletion(word, rangeForUserCompletion(), Qt::Key_Return, true);
            },
            [this] {
                // A word session the user left without a choice is over too.
                isSystemCompletionSession = false;
            },
            [this] {
                // With nothing queued the list already matches the text, and rebuilding it would
                // throw away the row the user moved to.
                if (std::exchange(m_completionQueued, false))
                    complete();
            });
    }
    m_completionModel->setStringList(*candidates);
    // An empty prefix turns off the completer's own filtering, since completions() has already
    // picked the rows.
    m_completer->setCompletionPrefix(QString());
    // Under the caret's line; the rect is the viewport's, the completer places by the view.
    QRect rect = cursorRect().translated(viewport()->geometry().topLeft());
    // Measured once the model is filled, so the width suits these candidates and leaves room for
    // the scroll bar.
    rect.setWidth(m_completer->popup()->sizeHintForColumn(0) + m_completer->popup()->verticalScrollBar()->sizeHint().width() + 24);
    m_completer->complete(rect);
    // The list is not empty here, so the upper bound is at least 0, as clamp needs.
    m_completer->popup()->setCurrentIndex(m_completionModel->index(std::clamp<int>(selected, 0, int(candidates->size()) - 1), 0));
}

// The flag makes the next pass use words from the note whatever stands before the caret.
void EditTextView::startSystemCompletion() {
    forceSystemAutocomplete = true;
    complete();
}

void EditTextView::insertCompletion(const QString &word, TextRange partialWordRange, int movement, bool isFinal) {
    if (!m_textStorage)
        return;
    // A word session also accepts a choice that is not final and stays open after it; the final
    // one closes it before the text changes.
    if (isSystemCompletionSession) {
        if (isFinal)
            isSystemCompletionSession = false;
        if (shouldChangeText(partialWordRange, word)) {
            insertText(AttributedString(word, typingAttributes()), partialWordRange);
            setSelectedRange(TextRange(partialWordRange.location + word.length(), 0));
            didChangeText();
        }
        return;
    }
    // Outside a word session only a final Return inserts. The place is then found again from the
    // context, not from the passed range.
    if (movement != Qt::Key_Return || !isFinal)
        return;
    const CompletionContext context = detectCompletionContext();
    switch (context.kind) {
    case CompletionContext::Kind::wikiLink:
        insertWikiCompletion(word, context.startPos);
        break;
    case CompletionContext::Kind::tag:
        insertTagCompletion(word, context.startPos);
        break;
    case CompletionContext::Kind::codeBlock:
        insertCodeBlockCompletion(word, context.startPos);
        break;
    case CompletionContext::Kind::none:
        break;
    }
}

// With "[[Pl", startPos 2, caret 4 and the title "Plan", the range is (2, 2), the new text is
// "Plan]]" and the caret ends at 8. If "]]" already follows the caret, only the title goes in and
// the caret steps over the existing brackets to the same place.
void EditTextView::insertWikiCompletion(const QString &title, qsizetype startPos) {
    const qsizetype caret = selectedRange().location;
    const bool closed = QStringView(m_textStorage->string()).mid(caret, 2) == u"]]";
    const QString replacement = closed ? title : title + QStringLiteral("]]");
    const TextRange range(startPos, caret - startPos);
    if (!shouldChangeText(range, replacement))
        return;
    insertText(AttributedString(replacement, typingAttributes()), range);
    setSelectedRange(TextRange(startPos + title.length() + 2, 0));
    didChangeText();
}

void EditTextView::insertTagCompletion(const QString &tag, qsizetype startPos) {
    const qsizetype caret = selectedRange().location;
    // startPos is the "#" itself, which stays. For "#wo" at 0 with the caret at 3, the range is
    // (1, 2); choosing "work" puts the caret at 6, after the space.
    const TextRange range(startPos + 1, caret - startPos - 1);
    // The tag and its space are one step: one undo takes the choice back.
    const QString replacement = tag + QLatin1Char(' ');
    if (!shouldChangeText(range, replacement))
        return;
    insertText(AttributedString(replacement, typingAttributes()), range);
    setSelectedRange(TextRange(range.location + replacement.length(), 0));
    didChangeText();
}

void EditTextView::insertCodeBlockCompletion(const QString &language, qsizetype startPos) {
    const qsizetype caret = selectedRange().location;
    const QString &text = m_textStorage->string();
    // Skips the character at the caret, normally the line break, and looks for a fence at the
    // start of the next line.
    const bool closedBelow = safeSubstring(text, TextRange(caret + 1, 3)).trimmed() == u"```";
    QString suffix = closedBelow ? QStringLiteral("\n") : QStringLiteral("\n\n```");
    const QList<TextRange> blocks = codeBlockRanges();
    // A start inside a known block means the fence already has its partner, so only the language
    // is put in.
    if (std::any_of(blocks.begin(), blocks.end(), [startPos](const TextRange &block) {
            return block.location <= startPos && startPos < block.upperBound();
        }))
        suffix.clear();
    // Raised ahead of the edit, and lowered again here only if the edit is refused.
    suppressCompletion = true;
    const TextRange range(startPos, caret - startPos);
    const QString replacement = language + suffix;
    if (!shouldChangeText(range, replacement)) {
        suppressCompletion = false;
        return;
    }
    insertText(AttributedString(replacement, typingAttributes()), range);
    // One past the language is the start of the next line: for "```cp" with startPos 3, "cpp"
    // gives 7, the blank line inside the block. The minimum keeps the caret in the text when
    // nothing follows the language.
    setSelectedRange(TextRange(std::min(startPos + language.length() + 1, m_textStorage->length()), 0));
    didChangeText();
    save();
}
