// The formatting commands of the editor: each runs over the text with task checkboxes seen as
// their Markdown markers, and lands as one undoable replacement followed by a save.
#include "app/View/EditTextView.h"

#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/NamedColors.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/TextUndoStack.h"
#include "core/UserDefaultsManagement.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace {

// A checkbox stands for its five-character marker ("- [ ]"); the space after it is text already.
constexpr qsizetype markerGrowth = 4;

// Images and files use the same placeholder character, so only the task attribute tells a checkbox
// from them. The index must lie inside the text.
bool isCheckbox(const AttributedString &text, qsizetype index) {
    return text.string().at(index) == QChar::ObjectReplacementCharacter &&
           text.attribute(AttributedStringKey::todo, index).isValid();
}

// The storage's text with its checkboxes as markers, and the way between both sets of positions.
class TaskText {
public:
    // A checkbox at 1 in a four-character text gives eight characters and a box list of {1}. The
    // list holds storage positions in rising order, and both conversions below rely on that.
    explicit TaskText(const AttributedString &text) {
        const QString &string = text.string();
        m_text.reserve(string.length());
        for (qsizetype i = 0; i < string.length(); ++i) {
            if (!isCheckbox(text, i)) {
                m_text += string.at(i);
                continue;
            }
            m_boxes.push_back(i);
            m_text += text.attribute(AttributedStringKey::todo, i).toInt() == 1 ? QStringLiteral("- [x]") : QStringLiteral("- [ ]");
        }
    }

    const QString &text() const { return m_text; }

    // Only boxes strictly before the position count, so a checkbox maps to the start of its
    // marker. With boxes at 0 and 10, position 10 becomes 14 and 11 becomes 19.
    qsizetype toText(qsizetype position) const {
        const auto before = std::lower_bound(m_boxes.begin(), m_boxes.end(), position) - m_boxes.begin();
        return position + markerGrowth * before;
    }

    // A position inside a marker falls after its checkbox.
    qsizetype toStorage(qsizetype position) const {
        // shift is what the markers passed so far have added. With boxes at 0 and 10, position 14
        // is the second marker's start and gives 10, 16 lies inside it and gives 11, and 19 is
        // just behind it and also gives 11.
        qsizetype shift = 0;
        for (const qsizetype box : m_boxes) {
            const qsizetype start = box + shift;
            if (position <= start)
                break;
            if (position < start + markerGrowth + 1)
                return box + 1;
            shift += markerGrowth;
        }
        return position - shift;
    }

private:
    QString m_text;
    std::vector<qsizetype> m_boxes;
};

// Markers as checkboxes again.
AttributedString loaded(const QString &text, const AttributedString::Attributes &attributes) {
    // Each marker read back shrinks to one character, so lengths in the storage must be taken from
    // this result and not from the text handed in.
    AttributedString result(text, attributes);
    loadTasks(result);
    return result;
}

// Quote and dash substitution stay off while a command types, so its quotes and hyphens stay as written.
class SubstitutionPause {
public:
    // The initializers read both settings before the body turns them off; the other way round, the
    // destructor would leave them off for good.
    explicit SubstitutionPause(EditTextView &view)
        : m_view(view), m_quotes(view.isTextCheckingEnabled(EditTextView::TextChecking::automaticQuoteSubstitution)),
          m_dashes(view.isTextCheckingEnabled(EditTextView::TextChecking::automaticDashSubstitution)) {
        m_view.setTextCheckingEnabled(EditTextView::TextChecking::automaticQuoteSubstitution, false);
        m_view.setTextCheckingEnabled(EditTextView::TextChecking::automaticDashSubstitution, false);
    }
    // Runs on every way out of the command, early returns included.
    ~SubstitutionPause() {
        m_view.setTextCheckingEnabled(EditTextView::TextChecking::automaticQuoteSubstitution, m_quotes);
        m_view.setTextCheckingEnabled(EditTextView::TextChecking::automaticDashSubstitution, m_dashes);
    }
    // A copy would switch substitution back on at its own end, while the command is still at work.
    SubstitutionPause(const SubstitutionPause &) = delete;
    SubstitutionPause &operator=(const SubstitutionPause &) = delete;

private:
    EditTextView &m_view;
    bool m_quotes;
    bool m_dashes;
};

// Read anew for each command, so a changed setting counts from the next one on.
TextFormatter::Options formatterOptions() {
    TextFormatter::Options options;
    options.boldMarker = UserDefaultsManagement::bold();
    options.italicMarker = UserDefaultsManagement::italic();
    options.indentUsing = UserDefaultsManagement::indentUsing();
    return options;
}

}

// Breaking the coalescing on both sides keeps the replacement an undo step of its own, joined
// neither to the typing before nor to that after. It does not ask whether the text is editable and
// does not save.
void EditTextView::insertText(const AttributedString &text, TextRange replacementRange) {
    if (!m_textStorage)
        return;
    if (TextUndoStack *stack = m_textStorage->undoStack())
        stack->setTarget(m_textStorage.get());
    m_textStorage->breakUndoCoalescing();
    m_textStorage->replaceCharacters(replacementRange, text);
    m_textStorage->breakUndoCoalescing();
}

void EditTextView::format(const std::function<std::optional<TextEdit>(const TextFormatter &)> &command) {
    formatWith(command, {});
}

// The command sees the text with markers and answers in its positions; the edit is then carried
// back to the storage, where a checkbox is one character. A command that gives no edit leaves the
// text alone, but the typing font is still set and the note saved.
void EditTextView::formatWith(const std::function<std::optional<TextEdit>(const TextFormatter &)> &command,
                              const AttributedString::Attributes &resultAttributes) {
    if (!note || !m_textStorage || !isEditable())
        return;
    const SubstitutionPause pause(*this);
    const AttributedString &current = m_textStorage->attributedString();
    const TaskText taskText(current);
    const TextRange selection = selectedRange();
    const qsizetype start = taskText.toText(selection.location);
    // Both ends are converted and the length taken between them, as each checkbox inside makes the
    // selection four longer.
    const TextFormatter formatter(taskText.text(), TextRange(start, taskText.toText(selection.upperBound()) - start),
                                  formatterOptions());
    if (const std::optional<TextEdit> edit = command(formatter)) {
        const qsizetype from = taskText.toStorage(edit->range.location);
        const TextRange replaced(from, taskText.toStorage(edit->range.upperBound()) - from);

        // Next to a checkbox or an image the typing attributes may carry its marks, and the new
        // text would pass for one too. The caller's attributes go in last and win over the rest.
        AttributedString::Attributes attributes = typingAttributes();
        attributes.remove(AttributedStringKey::todo);
        attributes.remove(AttributedStringKey::attachment);
        attributes.remove(AttributedStringKey::strikethrough);
        for (auto it = resultAttributes.begin(); it != resultAttributes.end(); ++it)
            attributes.insert(it.key(), it.value());
        AttributedString replacement = loaded(edit->text, attributes);
        // Images and files keep their own attachment, in order; no placeholder is left bare.
        qsizetype next = 0;
        // Pairs the attachments of the old range with the placeholders of the new text, first with
        // first, second with second. Checkboxes are passed over on both sides, as loaded() has
        // already made them anew.
        for (qsizetype i = replaced.location; i < replaced.upperBound(); ++i) {
            if (current.string().at(i) != QChar::ObjectReplacementCharacter || isCheckbox(current, i))
                continue;
            while (next < replacement.length() && (replacement.string().at(next) != QChar::ObjectReplacementCharacter ||
                                                   replacement.attribute(AttributedStringKey::todo, next).isValid()))
                ++next;
            // The step past the used placeholder keeps the next attachment from landing on the
            // same one.
            if (next < replacement.length())
                replacement.setAttributes(current.attributes(i), TextRange(next++, 1));
        }

        // Carries a position in the edited marker text to the storage as it will be. Inserting "-
        // [ ] " at 0 stores two characters: 6, the end of the insertion, becomes 2, while 9,
        // behind it, goes back to 3 in the old text and moves on by two to 5.
        const auto storagePosition = [&](qsizetype position) {
            if (position <= edit->range.location)
                return taskText.toStorage(position);
            if (position <= edit->range.location + edit->text.length())
                return from + loaded(edit->text.left(position - edit->range.location), {}).length();
            const qsizetype after = position - edit->text.length() + edit->range.length;
            return taskText.toStorage(after) - replaced.length + replacement.length();
        };
        const qsizetype caret = storagePosition(edit->selection.location);
        const TextRange newSelection(caret, storagePosition(edit->selection.upperBound()) - caret);

        // The new selection fits only the changed text, so it is set after the replacement, and
        // not at all when the change is refused.
        if (shouldChangeText(replaced, replacement.string())) {
            insertText(replacement, replaced);
            setSelectedRange(newSelection);
            didChangeText();
        }
    }
    // Typing after a command goes on in the note's font, whatever font the caret's surroundings
    // have.
    m_textStorage->setTypingAttributes([this] {
        AttributedString::Attributes typing = typingAttributes();
        typing.insert(AttributedStringKey::font, UserDefaultsManagement::noteFont());
        return typing;
    }());
    save();
}

// True means the key is used up; false leaves it to the caller.
bool EditTextView::handleFormattingKey(QKeyEvent *event) {
    if (!note || !m_textStorage || isReadOnly())
        return false;
    // Enter on the number pad carries this modifier and would otherwise not count as a plain
    // Enter.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // While an input method is composing, Return and Tab belong to it.
    const bool preedit = !textCursor().block().layout()->preeditAreaText().isEmpty();
    if (preedit)
        return false;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        format(&TextFormatter::newLine);
        return true;
    }
    const bool tab = event->key() == Qt::Key_Tab && modifiers == Qt::NoModifier;
    // Shift with Tab may arrive under either key code, so both are taken.
    const bool backtab = event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && modifiers == Qt::ShiftModifier);
    if (!tab && !backtab)
        return false;
    const TaskText text(m_textStorage->attributedString());
    const TextRange selection = selectedRange();
    const qsizetype start = text.toText(selection.location);
    // This formatter only answers whether the selection is in a list; format() builds its own for
    // the edit.
    if (TextFormatter(text.text(), TextRange(start, text.toText(selection.upperBound()) - start)).isListParagraph()) {
        format(tab ? &TextFormatter::tab : &TextFormatter::unTab);
        return true;
    }
    // Outside a list Shift+Tab has nothing to do here.
    if (!tab)
        return false;
    // Outside lists Tab indents with spaces when the setting asks, in the code font so they line up.
    const int indentUsing = UserDefaultsManagement::indentUsing();
    // 1 gives two spaces and 2 gives four; with any other value the key goes back to the caller.
    if (indentUsing != 1 && indentUsing != 2)
        return false;
    AttributedString::Attributes attributes = typingAttributes();
    attributes.insert(AttributedStringKey::font, NotesTextProcessor::codeFont());
    const AttributedString spaces(QString(indentUsing == 1 ? 2 : 4, QLatin1Char(' ')), attributes);
    if (shouldChangeText(selection, spaces.string())) {
        insertText(spaces, selection);
        // The selection is replaced, and the caret goes behind the spaces: from 10 with four
        // spaces to 14.
        setSelectedRange(TextRange(selection.location + spaces.length(), 0));
        didChangeText();
    }
    // Also true when the change was refused, so the key is not tried again as an ordinary Tab.
    return true;
}

// Bold and italic ask for a Markdown note first; the commands below leave their checks to
// formatWith.
void EditTextView::boldMenu() {
    if (note && note->isMarkdown())
        format(&TextFormatter::bold);
}

void EditTextView::italicMenu() {
    if (note && note->isMarkdown())
        format(&TextFormatter::italic);
}

void EditTextView::underlineMenu() {
    format([](const TextFormatter &) { return std::optional<TextEdit>(); });
}

void EditTextView::strikeMenu() { format(&TextFormatter::strike); }

void EditTextView::headerMenu(const QObject *sender) {
    bool ok = false;
    // The level comes from the sender's object name: "format.h3" leaves 3 and gives "###". Without
    // a sender, or with anything but 1 to 6, the prefix has six signs.
    const int level = sender ? sender->objectName().remove(QStringLiteral("format.h")).toInt(&ok) : 0;
    const QString prefix(ok && level >= 1 && level <= 6 ? level : 6, QLatin1Char('#'));
    // Capturing by reference is enough, as format() runs the command before it returns.
    format([&prefix](const TextFormatter &formatter) { return formatter.header(prefix); });
}

void EditTextView::linkMenu() { format(&TextFormatter::link); }
void EditTextView::wikiLinks() { format(&TextFormatter::wikiLink); }

// Both attributes are laid over the typing attributes by formatWith, which also drops the
// strikethrough; black stands in when the named color is not found.
void EditTextView::todo() {
    // The rewritten line loses the look of a ticked task.
    formatWith(&TextFormatter::todo,
               {{AttributedStringKey::foregroundColor, NamedColors::color(QStringLiteral("mainText")).value_or(QColor(Qt::black))},
                {AttributedStringKey::font, UserDefaultsManagement::noteFont()}});
}
void EditTextView::insertQuote() { format(&TextFormatter::quote); }
void EditTextView::insertList() { format(&TextFormatter::list); }
void EditTextView::insertOrderedList() { format(&TextFormatter::orderedList); }
// Unlike the Tab key, this does not ask for a list first and goes to the formatter in any
// paragraph.
void EditTextView::shiftRight() { format(&TextFormatter::tab); }
void EditTextView::shiftLeft() { format(&TextFormatter::unTab); }
void EditTextView::insertCodeBlock() { format(&TextFormatter::codeBlock); }
void EditTextView::insertCodeSpan() { format(&TextFormatter::codeSpan); }

void EditTextView::toggleTodo(qsizetype location) {
    if (!m_textStorage || location < 0 || location >= m_textStorage->length())
        return;
    // The location counts a checkbox as one character, but the command works on the marker text:
    // with boxes at 0 and 10, a location of 10 is passed on as 14. format() builds the same marker
    // text from the unchanged storage, so the position still fits.
    const qsizetype at = TaskText(m_textStorage->attributedString()).toText(location);
    format([at](const TextFormatter &formatter) { return formatter.toggleTodo(at); });
}
