/*
 * Runs editing commands on short marked texts and compares the results, marked the same way. For
 * each row of a table, check calls run, which strips the marks with unmark, hands the bare text
 * and selection to a TextFormatter, applies the returned TextEdit and puts the marks back with
 * mark. The edit is applied here, so a wrong range, a wrong text or a wrong new selection shows up
 * in the same string comparison.
 */
#include "core/TextFormatter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Texts mark the selection with "{" and "}" and a caret with "‸"; none of the cases holds them otherwise.
const QChar caretMark(0x2038);

// The selection counts in the bare text, after the marks are gone; a length of 0 is a caret.
struct Marked {
    QString text;
    TextRange selection;
};

// Expects one caret mark or one pair of braces. The caret is looked for first, and braces are read
// only without one.
Marked unmark(const QString &marked) {
    QString text = marked;
    const qsizetype caret = text.indexOf(caretMark);
    if (caret >= 0) {
        text.remove(caret, 1);
        return {text, TextRange(caret, 0)};
    }
    const qsizetype start = text.indexOf(QLatin1Char('{'));
    text.remove(start, 1);
    // The opening brace is already gone, so this offset counts in the bare text: "x {word} y"
    // gives start 2 and end 6, a length of 4.
    const qsizetype end = text.indexOf(QLatin1Char('}'));
    text.remove(end, 1);
    return {text, TextRange(start, end - start)};
}

QString mark(QString text, TextRange selection) {
    if (selection.length == 0)
        return text.insert(selection.location, caretMark);
    // The later mark goes in first; an opening brace put in before it would shift the upper bound
    // by one.
    text.insert(selection.upperBound(), QLatin1Char('}'));
    return text.insert(selection.location, QLatin1Char('{'));
}

using Command = std::function<std::optional<TextEdit>(const TextFormatter &)>;

// The text after the command, with the new selection marked; the text unchanged without an edit.
QString run(const QString &before, const Command &command, TextFormatter::Options options = {}) {
    const Marked input = unmark(before);
    const std::optional<TextEdit> edit = command(TextFormatter(input.text, input.selection, options));
    // A command that returns nothing keeps text and selection, so a row with equal before and
    // after passes with no edit as well as with one that changes nothing.
    if (!edit)
        return mark(input.text, input.selection);
    QString text = input.text;
    // The edit's range counts in the text before the edit, its selection in the text after it.
    text.replace(edit->range.location, edit->range.length, edit->text);
    return mark(text, edit->selection);
}

struct Case {
    const char *name;
    Command command;
    const char *before;
    const char *after;
};

// std::function calls a member pointer on the formatter it is given, so these fit Command without
// a lambda.
const Command bold = &TextFormatter::bold;
const Command italic = &TextFormatter::italic;
const Command strike = &TextFormatter::strike;
const Command link = &TextFormatter::link;
const Command wikiLink = &TextFormatter::wikiLink;
const Command list = &TextFormatter::list;
const Command orderedList = &TextFormatter::orderedList;
const Command quote = &TextFormatter::quote;
const Command todo = &TextFormatter::todo;
const Command newLine = &TextFormatter::newLine;
const Command codeSpan = &TextFormatter::codeSpan;
const Command codeBlock = &TextFormatter::codeBlock;
// The lambda keeps the pointer and no copy of the characters, so the prefix must outlive the
// command, as a string literal does.
Command header(const char *prefix) {
    return [prefix](const TextFormatter &f) { return f.header(QString::fromLatin1(prefix)); };
}

// Both sides are compared as UTF-8 bytes, because the expected text is a plain char pointer; the
// row's name tells which one failed.
void check(const std::vector<Case> &cases, TextFormatter::Options options = {}) {
    for (const Case &c : cases)
        EXPECT_EQ(run(QString::fromUtf8(c.before), c.command, options).toStdString(), c.after) << c.name;
}

// By default bold puts in "__" but takes off only "**", so a caret inside "__word__" gets a new
// pair at its place. Where a pair is taken off, the bare word ends up selected.
TEST(TextFormatterTest, InlineCommands) {
    check({
        {"caret inside bold word", bold, "a **wo‸rd** b", "a {word} b"},
        {"caret on the first marker", bold, "a ‸**word** b", "a {word} b"},
        {"caret after the closing marker", bold, "a **word**‸ b", "a **word**__‸__ b"},
        {"underscores are not bold to the pattern", bold, "a __wo‸rd__ b", "a __wo__‸__rd__ b"},
        {"bold at a plain caret", bold, "a‸b", "a__‸__b"},
        {"italic at a plain caret", italic, "a‸b", "a*‸*b"},
        {"italic strips markers from a selection", italic, "{a_b_c}", "{abc}"},
        {"strike a selected word", strike, "x {word} y", "x {~~word~~} y"},
        {"heading level changes", header("##"), "# Title‸\nnext", "## Title‸\nnext"},
        {"heading switched off", header("#"), "# Title‸\n", "Title‸\n"},
        {"heading drops stray hashes", header("#"), "## Title #tag‸\n", "# Title tag‸\n"},
        {"link at a caret", link, "a‸", "a[‸]()"},
        {"link around a word", link, "{word}", "[word](‸)"},
        {"wiki link at a caret", wikiLink, "‸", "[[‸]]"},
        {"wiki link keeps the word selected", wikiLink, "{word}", "[[{word}]]"},
        {"code span at a caret", codeSpan, "a‸", "a`‸`"},
        {"code block at a caret", codeBlock, "‸", "```‸\n\n```\n"},
        {"code block around lines", codeBlock, "{x = 1}", "```‸\nx = 1\n```\n"},
    });
    // With this option set, bold at a caret puts in "**" where the rows above get "__".
    TextFormatter::Options stars;
    stars.boldMarker = QStringLiteral("**");
    check({{"bold with the keyed marker", bold, "‸", "**‸**"}}, stars);
}

// Numbering restarts at 1 for the indented line and again for the line after it. An empty line
// gets no number but uses one up, so "a", an empty line and "b" become 1 and 3. A selection over
// several lines grows to take in the last line break.
TEST(TextFormatterTest, ListsQuotesAndIndentation) {
    check({
        {"two lines listed", list, "{a\nb}\n", "{- a\n- b\n}"},
        {"two lines unlisted", list, "{- a\n- b}\n", "{a\nb\n}"},
        {"ordered list turned bulleted", list, "{1. a\n2. b}\n", "{- a\n- b\n}"},
        {"task line listed", list, "- [ ] task‸\n", "- task‸\n"},
        {"nested numbering", orderedList, "{a\n  b\nc}\n", "{1. a\n  1. b\n1. c\n}"},
        {"the empty line is counted", orderedList, "{a\n\nb}\n", "{1. a\n\n3. b\n}"},
        {"bare bullet on an empty line", list, "a\n‸\nb", "a\n- ‸\nb"},
        {"bare quote on an empty line", quote, "‸", "> ‸"},
        {"indented bullet left as it is", list, "  - a‸\n", "  - a‸\n"},
        {"quote", quote, "{a\nb}\n", "{> a\n> b\n}"},
        {"unquote", quote, "{> a\n> b}\n", "{a\nb\n}"},
        {"last paragraph gains a line break", list, "a‸", "- a‸\n"},
    });
    // Only the text "ab" is used here; the caret at 5 lies past its length of 2, as after a text
    // that has shrunk. The commands below must then return no edit.
    const Marked beyond = unmark(QStringLiteral("ab‸"));
    const TextFormatter stale(beyond.text, TextRange(5, 0));
    EXPECT_FALSE(stale.list() || stale.orderedList() || stale.quote() || stale.tab() || stale.unTab() || stale.todo() ||
                 stale.header(QStringLiteral("#")) || stale.newLine());

    TextFormatter::Options fourSpaces;
    fourSpaces.indentUsing = 2;
    check({{"tab with a caret", &TextFormatter::tab, "- a‸\n", "    - a‸\n"},
           {"unTab", &TextFormatter::unTab, "{    a\n    b}\n", "{a\nb\n}"}},
          fourSpaces);
    // No options are passed here, so the indentation is a tab character, and unTab leaves two
    // leading spaces alone.
    check({{"two spaces are no indentation of a tab setting", &TextFormatter::unTab, "  a‸\n", "  a‸\n"},
           {"tab is a tab by default", &TextFormatter::tab, "{a\nb}", "\t{a\n\tb}\n"}});
}

TEST(TextFormatterTest, TaskItems) {
    // A lambda is needed because toggleTodo is called both with and without a place, and a member
    // pointer would fix one signature.
    const Command toggle = [](const TextFormatter &formatter) { return formatter.toggleTodo(); };
    const auto toggleAt = [](qsizetype location) {
        return Command([location](const TextFormatter &formatter) { return formatter.toggleTodo(location); });
    };
    // In "x - [ ] a - [ ] b" the second box opens at 12, so only that one is ticked, though
    // toggling without a place takes the first. In "- [ ] a" offset 6 is the letter after the
    // marker and changes nothing.
    check({
        {"box after a leading tab", todo, "\tab‸c\n", "\t- [ ] ab‸c\n"},
        {"open task ticked", todo, "- [ ] a‸\n", "- [x] a‸\n"},
        {"done task unticked", todo, "- [x] a‸\n", "a‸\n"},
        {"three lines selected", todo, "{a\nb\nc}\n", "{- [ ] a\n- [ ] b\n- [ ] c\n}"},
        {"number replaced by a box", todo, "{1. a}\n", "- [ ] a‸\n"},
        {"toggle ticks the first open box", toggle, "x - [ ] a - [ ] b‸", "x - [x] a - [ ] b‸"},
        {"toggle opens a done box", toggle, "- [x] a‸", "- [ ] a‸"},
        {"toggle without a box", toggle, "a‸", "a‸"},
        // At a place: only the marker there, on its own line; the selection stays.
        {"the second box of a line", toggleAt(12), "x - [ ] a - [ ] b‸", "x - [ ] a - [x] b‸"},
        {"the last character of a marker", toggleAt(10), "- [ ] a\n- [x] b‸", "- [ ] a\n- [ ] b‸"},
        {"the text after a marker", toggleAt(6), "- [ ] a‸", "- [ ] a‸"},
        {"a line below a task", toggleAt(9), "- [ ] a\nb‸", "- [ ] a\nb‸"},
    });
}

// A new item repeats the indentation and marker, counts a number up by one and starts a task with
// an open box. Return on an item without text removes its marker instead of adding a line. The
// number of twenty nines cannot be counted up in 64 bits, so that row expects the text untouched,
// without even a line break.
TEST(TextFormatterTest, ReturnContinuesLists) {
    check({
        {"bullet continues", newLine, "- a‸\nb", "- a\n- ‸\nb"},
        {"indented star continues", newLine, "  * a‸", "  * a\n  * ‸"},
        {"nine continues with ten", newLine, "9. a‸", "9. a\n10. ‸"},
        {"indented number", newLine, "  3. a‸\n", "  3. a\n  4. ‸\n"},
        {"an empty item ends the list", newLine, "- a\n- ‸\n", "- a\n‸\n"},
        {"an empty number item ends the list", newLine, "3. ‸", "‸"},
        {"a task continues with an open box", newLine, "\t- [x] a‸", "\t- [x] a\n\t- [ ] ‸"},
        {"a table row continues", newLine, "| a |‸", "| a |\n| ‸"},
        {"mid-item splits the line", newLine, "- a‸b", "- a\n‸b"},
        {"indentation carries over", newLine, "\t\tcode‸", "\t\tcode\n\t\t‸"},
        {"a caret at the line start gets a bare break", newLine, "‸\tcode", "\n‸\tcode"},
        {"one space is no indentation", newLine, " a‸", " a\n‸"},
        {"a number beyond 64 bits inserts nothing", newLine, "99999999999999999999. a‸", "99999999999999999999. a‸"},
    });
}

}
