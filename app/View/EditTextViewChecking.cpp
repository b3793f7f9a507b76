// Text checking while typing: misspelled words underlined, their menu items, automatic
// correction, curly quotes, dashes, and the spaces kept between words.
#include "app/View/EditTextView.h"

#include "core/Business/Note.h"
#include "core/OperationQueue.h"
#include "core/SpellingWords.h"
#include "core/TextStorage.h"
#include "core/TypingSubstitutions.h"
#include "platform/SpellChecker.h"

#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Tells the spelling marks from the editor's other extra selections.
constexpr int spellingMarkProperty = QTextFormat::UserProperty + 42;
// The context menu offers up to this many guesses, while automatic correction asks for a single
// one.
constexpr int suggestionsShown = 5;

// Marks are recognised by their custom property, so the extra selections set for other purposes
// pass through in their old order. updateSpellingMarks needs this because setExtraSelections
// replaces the whole list.
QList<QTextEdit::ExtraSelection> withoutSpellingMarks(const QList<QTextEdit::ExtraSelection> &selections) {
    QList<QTextEdit::ExtraSelection> kept;
    kept.reserve(selections.size());
    for (const QTextEdit::ExtraSelection &selection : selections)
        if (!selection.format.hasProperty(spellingMarkProperty))
            kept.append(selection);
    return kept;
}

// Digits, combining marks and both apostrophe forms count, so the word in "don't" is still being
// typed after its apostrophe. The result feeds m_typingWord, which holds back the mark and the
// correction until a character outside this set arrives.
bool isWordPart(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == u'\'' || c == QChar(0x2019);
}

// A Return can reach the text as a different line-end character from the one the key reported, so
// textCheckingAfterTyping compares the two as a class.
bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

// The checkable word of `paragraph` that holds or ends at `position`.
std::optional<TextRange> wordAt(const AttributedString &text, qsizetype position, const QList<TextRange> &blocks) {
    // The position is clamped to the text's length before the paragraph is looked up, so a
    // position past the end falls back to the end of the text.
    const TextRange paragraph = text.paragraphRange(TextRange(std::min(position, text.length()), 0));
    // Both ends are inclusive: a word at 4 with length 5 is found from position 4 up to 9, so a
    // caret just behind the last letter still belongs to it.
    for (const TextRange &word : SpellingWords::checkable(text, paragraph, blocks))
        if (position >= word.location && position <= word.upperBound())
            return word;
    return std::nullopt;
}

} // namespace

// One whole-note lookup at a time; a newer note or the editor's end stops the one under way.
struct EditTextView::SpellingPass {
    // Members are destroyed after this body runs, so the operation has already been told to stop
    // when the queue goes.
    ~SpellingPass() { cancelled->store(true); }
    // Used only as an identity, compared with the shown note's address to tell whether this pass
    // belongs to it; it is not dereferenced here.
    const Note *note = nullptr;
    // The operation holds its own reference to the flag, so it can go on reading it without
    // touching the pass itself.
    std::shared_ptr<std::atomic_bool> cancelled = std::make_shared<std::atomic_bool>(false);
    // Declared last: destroyed first, after the flag above stopped its operation.
    OperationQueue queue{QStringLiteral("spellingQueue"), 1};
};

// Without a note or a filled cache the list is empty, and the callers then treat the text as
// having no code blocks.
QList<TextRange> EditTextView::codeBlockRanges() const {
    return note ? note->codeBlockRangesCache().value_or(QList<TextRange>()) : QList<TextRange>();
}

// Only continuous checking needs signals connected. The quote, dash, correction and spacing
// options are read at the moment of use, so switching them needs no work here.
void EditTextView::textCheckingDidChange(TextChecking kind) {
    if (kind != TextChecking::continuousSpellChecking)
        return;
    if (isTextCheckingEnabled(kind)) {
        // Edits, loads and scrolling bring other words into sight.
        connect(this, &QTextEdit::textChanged, this, &EditTextView::scheduleSpellingMarks, Qt::UniqueConnection);
        // The unique connection type keeps a second call with checking already on from connecting
        // the same slot twice.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &EditTextView::scheduleSpellingMarks,
                Qt::UniqueConnection);
    } else {
        disconnect(this, &QTextEdit::textChanged, this, &EditTextView::scheduleSpellingMarks);
        disconnect(verticalScrollBar(), &QScrollBar::valueChanged, this, &EditTextView::scheduleSpellingMarks);
    }
    // This also runs after switching off: the update then finds nothing misspelled and takes away
    // the marks still shown.
    scheduleSpellingMarks();
}

// One check for a burst of keys; it runs once the edit and its layout are done.
void EditTextView::scheduleSpellingMarks() {
    if (!m_spellingTimer) {
        m_spellingTimer = new QTimer(this);
        m_spellingTimer->setSingleShot(true);
        // A zero interval fires when control returns to the event loop. Starting a waiting timer
        // again only restarts it, so several changes in one turn lead to one update.
        m_spellingTimer->setInterval(0);
        connect(m_spellingTimer, &QTimer::timeout, this, &EditTextView::updateSpellingMarks);
    }
    m_spellingTimer->start();
}

// Only the paragraphs in sight and the edited one are checked: a keystroke in a long note costs a
// page of lookups, and the layout walks every extra selection it is given.
void EditTextView::updateSpellingMarks() {
    if (!m_textStorage)
        return;
    // The list stays empty while checking is off, in preview, without a note or without a
    // dictionary. The code below then clears the earlier marks, so these cases need no branch of
    // their own.
    QList<TextRange> misspelled;
    // The dictionary is read on first use: not at start-up while checking is off.
    if (isTextCheckingEnabled(TextChecking::continuousSpellChecking) && note && !isPreviewEnabled() &&
        SpellChecker::shared().isAvailable()) {
        SpellChecker &checker = SpellChecker::shared();
        // One background pass is started for each note shown; edits to the same note do not start
        // another, since the pass remembers which note it was made for.
        if (!m_spellingPass || m_spellingPass->note != note.get())
            checkWholeNoteInBackground();
        const AttributedString &text = m_textStorage->attributedString();
        const QList<TextRange> blocks = codeBlockRanges();
        const QTextCursor caret = textCursor();
        // The word that ends at the caret is left unmarked while it is being typed. With "helo" at
        // 10 and the caret at 14, typedTo is 14 and the word is skipped; after a space
        // m_typingWord is false, typedTo is -1, which no word's end equals, and the word is
        // marked.
        const qsizetype typedTo = m_typingWord && !caret.hasSelection() ? caret.position() : -1;
        const QRect area = viewport()->rect();
        // The blocks under the viewport's top left and bottom right corners bound what is in
        // sight.
        const QTextBlock first = cursorForPosition(area.topLeft()).block();
        const QTextBlock last = cursorForPosition(area.bottomRight()).block();
        const QTextBlock edited = caret.block();
        const auto check = [&](const QTextBlock &block) {
            // A block's length counts its closing separator, which is not part of the text to
            // check: a block holding "abc" has length 4 and gives a range of 3.
            const TextRange paragraph(block.position(), std::max(0, block.length() - 1));
            for (const TextRange &word : SpellingWords::checkable(text, paragraph, blocks))
                if (word.upperBound() != typedTo &&
                    !checker.isCorrect(QStringView(text.string()).mid(word.location, word.length)))
                    misspelled.append(word);
        };
        // The edited paragraph is checked separately only when it lies outside the visible blocks,
        // here above them and after the loop below them. No paragraph is checked twice and the
        // words stay in document order.
        if (edited.isValid() && edited.blockNumber() < first.blockNumber())
            check(edited);
        for (QTextBlock block = first; block.isValid() && block.blockNumber() <= last.blockNumber(); block = block.next())
            check(block);
        if (edited.isValid() && edited.blockNumber() > last.blockNumber())
            check(edited);
    }
    // With no marks before and none now, the extra selections are left alone. If only the new list
    // is empty the work goes on, because the old marks still have to be removed.
    if (misspelled.isEmpty() && m_misspelled.isEmpty())
        return;
    m_misspelled = misspelled;
    QList<QTextEdit::ExtraSelection> selections = withoutSpellingMarks(extraSelections());
    // A presentation format only: never in the document, the file or an undo stack.
    QTextCharFormat mark;
    mark.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    mark.setUnderlineColor(Qt::red);
    mark.setProperty(spellingMarkProperty, true);
    QTextDocument *doc = m_textStorage->document();
    for (const TextRange &word : std::as_const(m_misspelled)) {
        // A text cursor is adjusted by the document as it is edited, so a mark stays with its word
        // until the next update replaces it.
        QTextCursor cursor(doc);
        cursor.setPosition(int(word.location));
        cursor.setPosition(int(word.upperBound()), QTextCursor::KeepAnchor);
        selections.append(QTextEdit::ExtraSelection{cursor, mark});
    }
    setExtraSelections(selections);
}

// Goes through the text word by word on the pass's own queue. The answers are not used here and no
// mark is set: marks come from updateSpellingMarks alone.
void EditTextView::checkWholeNoteInBackground() {
    if (m_spellingPass)
        m_spellingPass->cancelled->store(true);
    // The former pass stops at its next word; its queue waits only for that.
    auto pass = std::make_shared<SpellingPass>();
    pass->note = note.get();
    m_spellingPass = pass;
    // The text, the code ranges and the flag are captured by value, so the operation reads neither
    // the editor nor its storage while the user goes on typing.
    pass->queue.addOperation([text = m_textStorage->attributedString(), blocks = codeBlockRanges(),
                              cancelled = pass->cancelled] {
        SpellChecker &checker = SpellChecker::shared();
        const QString &string = text.string();
        // Each turn takes one line without its line break. For "ab\ncd" the ranges are 0 to 2 and
        // 3 to 5; start then becomes 6, past the size of 5, and the loop ends.
        for (qsizetype start = 0; start < string.size() && !cancelled->load();) {
            qsizetype end = string.indexOf(u'\n', start);
            if (end < 0)
                end = string.size();
            for (const TextRange &word : SpellingWords::checkable(text, TextRange(start, end - start), blocks)) {
                if (cancelled->load())
                    return;
                checker.isCorrect(QStringView(string).mid(word.location, word.length));
            }
            start = end + 1;
        }
    });
}

// --- Context menu ---

void EditTextView::addSpellingItems(QMenu &menu, QPoint position) {
    SpellChecker &checker = SpellChecker::shared();
    if (!m_textStorage || !note || !checker.isAvailable())
        return;
    const AttributedString &text = m_textStorage->attributedString();
    // The word is looked up under the clicked point, not at the caret. No checkable word there, or
    // a correct one, leaves the menu as it was.
    const std::optional<TextRange> word = wordAt(text, cursorForPosition(position).position(), codeBlockRanges());
    if (!word)
        return;
    const QString spelled = text.string().mid(word->location, word->length);
    if (checker.isCorrect(spelled))
        return;
    // Everything is inserted ahead of this first existing action, so the items keep the order in
    // which they are added. In an empty menu it is null, and Qt then appends.
    QAction *before = menu.actions().isEmpty() ? nullptr : menu.actions().constFirst();
    const QStringList suggestions = checker.suggestions(spelled, suggestionsShown);
    for (const QString &suggestion : suggestions) {
        QAction *item = new QAction(suggestion, &menu);
        item->setEnabled(isEditable());
        // The range is captured when the menu is built and used when the item is chosen, so
        // replaceMisspelledWord checks it against the text again.
        connect(item, &QAction::triggered, this,
                [this, range = *word, suggestion] { replaceMisspelledWord(range, suggestion); });
        menu.insertAction(before, item);
    }
    if (suggestions.isEmpty()) {
        QAction *none = new QAction(tr("No Guesses Found"), &menu);
        none->setEnabled(false);
        menu.insertAction(before, none);
    }
    menu.insertSeparator(before);
    QAction *ignore = new QAction(tr("Ignore Spelling"), &menu);
    // The marks are updated at once, since the same word may be underlined elsewhere in sight.
    connect(ignore, &QAction::triggered, this, [this, spelled] {
        SpellChecker::shared().ignore(spelled);
        updateSpellingMarks();
    });
    menu.insertAction(before, ignore);
    QAction *learn = new QAction(tr("Learn Spelling"), &menu);
    connect(learn, &QAction::triggered, this, [this, spelled] {
        SpellChecker::shared().learn(spelled);
        updateSpellingMarks();
    });
    menu.insertAction(before, learn);
    // The closing separator is needed only when older items follow it.
    if (before)
        menu.insertSeparator(before);
}

void EditTextView::replaceMisspelledWord(TextRange word, const QString &replacement) {
    if (!m_textStorage || !note || !isEditable() || word.upperBound() > m_textStorage->length())
        return;
    // The attributes of the word's first character are read before the word is replaced, so the
    // new word takes over its styling.
    const AttributedString::Attributes attributes = m_textStorage->attributedString().attributes(word.location);
    insertText(AttributedString(replacement, attributes), word);
    setSelectedRange(TextRange(word.location + replacement.length(), 0));
    save();
    updateSpellingMarks();
}

// --- While typing ---

void EditTextView::textCheckingAfterTyping(const QString &typed) {
    // Works on one typed character that is already in the text. Substitutions come first, then the
    // end of a word is noticed, then the finished word may be corrected.
    if (!m_textStorage || !note || !isEditable() || typed.size() != 1)
        return;
    const QChar key = typed.at(0) == u'\r' ? QChar(u'\n') : typed.at(0);
    const qsizetype caret = textCursor().position();
    const QString &string = m_textStorage->string();
    // Only what this key put in: a refused key or a command leaves other text before the caret.
    if (caret <= 0 || caret > string.size() || textCursor().hasSelection() ||
        (string.at(caret - 1) != key && !(isLineEnd(key) && isLineEnd(string.at(caret - 1)))))
        return;
    // The old state is kept because the next line overwrites it; a change from true to false means
    // that this key has just ended a word.
    const bool wasTypingWord = m_typingWord;
    m_typingWord = isWordPart(key);
    const QList<TextRange> blocks = codeBlockRanges();
    // The typed character stands at caret - 1. In code nothing is substituted or corrected, but
    // m_typingWord has been brought up to date by then.
    if (SpellingWords::isInCode(m_textStorage->attributedString(), caret - 1, blocks))
        return;
    // Each substitution is a step of its own, like a correction: Ctrl+Z leaves what was typed.
    std::optional<TextEdit> edit;
    if (isTextCheckingEnabled(TextChecking::automaticQuoteSubstitution) && (key == u'"' || key == u'\''))
        edit = TypingSubstitutions::quote(string, caret, TypingSubstitutions::localeQuoteMarks());
    // The dash rule is tried only if the quote rule made no edit, so one key causes at most one
    // substitution.
    if (!edit && isTextCheckingEnabled(TextChecking::automaticDashSubstitution))
        edit = TypingSubstitutions::dash(string, caret);
    if (edit) {
        insertText(AttributedString(edit->text, m_textStorage->typingAttributes()), edit->range);
        // The edit brings its own selection, so the caret is right even if the new text differs in
        // length from the old.
        setSelectedRange(edit->selection);
    }
    if (m_typingWord)
        return;
    if (wasTypingWord)
        scheduleSpellingMarks();

    if (!isTextCheckingEnabled(TextChecking::automaticSpellingCorrection) || !(key.isSpace() || key.isPunct()))
        return;
    SpellChecker &checker = SpellChecker::shared();
    // The caret is read again, since a substitution may have moved it. One step back lies before
    // the character that ended the word: for "teh " the caret is 4, end is 3, and the word from 0
    // to 3 matches.
    const qsizetype end = textCursor().position() - 1;
    const std::optional<TextRange> word = wordAt(m_textStorage->attributedString(), end, blocks);
    // The word must stop exactly there. A second space after "teh" gives end 4, which the word no
    // longer reaches, so it is not corrected again.
    if (!word || word->upperBound() != end)
        return;
    const QString spelled = m_textStorage->string().mid(word->location, word->length);
    if (checker.isCorrect(spelled))
        return;
    const QStringList suggestions = checker.suggestions(spelled, 1);
    if (suggestions.isEmpty())
        return;
    // A step of its own, so Ctrl+Z brings the word back as typed.
    const AttributedString::Attributes attributes = m_textStorage->attributedString().attributes(word->location);
    insertText(AttributedString(suggestions.constFirst(), attributes), *word);
    // The extra 1 steps over the character that ended the word: "teh " becomes "the " and the
    // caret goes to 0 + 3 + 1 = 4.
    setSelectedRange(TextRange(word->location + suggestions.constFirst().length() + 1, 0));
}

TextRange EditTextView::smartDeleteRange(TextRange selection) const {
    // With the option off the selection comes back unchanged, so a caller can use the result
    // either way. The text itself is not edited here.
    if (!m_textStorage || !isTextCheckingEnabled(TextChecking::smartInsertDelete))
        return selection;
    return TypingSubstitutions::smartDeleteRange(m_textStorage->string(), selection);
}

QString EditTextView::smartInsertText(const QString &text, TextRange replaced) const {
    // As with deletion, the option being off hands the text back as given. The range about to be
    // replaced is passed on together with the whole string.
    if (!m_textStorage || !isTextCheckingEnabled(TextChecking::smartInsertDelete))
        return text;
    return TypingSubstitutions::smartInsertText(m_textStorage->string(), replaced, text);
}
