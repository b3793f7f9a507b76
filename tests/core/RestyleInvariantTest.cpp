// After every edit the editor's text storage carries the attributes the same text gets when it is
// styled from scratch (a fresh load), apart from what the caret decides (which syntax shows). Random
// but seeded edit scripts over the welcome notes and a mixed note check it step by step; a failure
// names the seed, the step, its edit and the first run that differs.
#include "core/Business/Note.h"
#include "core/CodeBlockDetector.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/NotesTextProcessor.h"
#include "core/TextFormatter.h"
#include "core/TextObjectFormat.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"
#include "core/TextUndoStack.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <sstream>

namespace Key = AttributedStringKey;
using NTP = NotesTextProcessor;

namespace {

// Steps per note, and a limit on the whole run's time, so a slow machine still finishes.
constexpr int stepsPerNote = 250;
// Shared by all the walks, not given to each. Once it has passed, the remaining walks load their
// note but take no step.
constexpr auto timeLimit = std::chrono::seconds(60);

// The text begins right after the opening bracket, without a line break, because front matter
// counts only at the very start. The code blocks hold strings and comments that run over several
// lines, so an edit in one line can change the styles of lines further down.
const char *const mixedNote = R"md(---
title: Trip
tags: [travel, summer]
---
# Weekend plans

Some text with **bold**, *italic*, ~~struck~~ and `code` words, a [link](https://example.com "Example")
and a [[Wiki Note]] with #tag and #nested/tag, mail me@example.com or see https://example.org/path.

Packing list
============

## Packing list
- tent
- sleeping bag
    - pillow
1. first
2. second
- [ ] buy gas
- [x] book site

> A quote that goes on
lazily on the next line
and the one after.

> Second quote
>> nested

Plain paragraph after the quotes.
Setext second
=====

```python
def greet(name):
    """Says hello
    over lines."""
    return f"Hello, {name}!"
```

```js
// comment
let a = [1, 2, 3];
/* a comment
   over lines */
console.log(`template ${a}`);
```

```cpp
#include <vector>
int main() { return 0; }
```

```bash
for f in *.md; do echo "$f"; done
```

```
no language here
```

| Item | Count |
|------|-------|
| tent | 1 |
| `pegs` | 12 |

password: hunter2
user: trip

***

[ref]: https://example.com/ref "Ref"
Last line with __underscored bold__ and _italic_ and `a` `b` ``c`d``.
)md";

// Qt resource paths, so the notes have to be built into the test program. Their order matters too:
// a note's position is added to the seed, and inserting one changes the scripts of all that
// follow.
const QStringList welcomeNotes = {
    QStringLiteral(":/Welcome.bundle/1. Introduction.textbundle/text.markdown"),
    QStringLiteral(":/Welcome.bundle/2. Writing with Markdown.textbundle/text.markdown"),
    QStringLiteral(":/Welcome.bundle/3. Folders, tags and search.textbundle/text.markdown"),
    QStringLiteral(":/Welcome.bundle/4. Code blocks.textbundle/text.markdown"),
    QStringLiteral(":/Welcome.bundle/5. Locking and history.textbundle/text.markdown"),
    QStringLiteral(":/Welcome.bundle/6. Sharing from other programs.md"),
};

// What is typed: Markdown's marks more often than in prose.
const QString typedCharacters = QStringLiteral("abc xyz#*_`>-=[]()~:|!\n\n  1.");
// What is pasted: whole constructs, some spanning paragraphs.
const QStringList pastes = {
    QStringLiteral("```python\nx = 1\n```\n"),
    QStringLiteral("```\n"),
    QStringLiteral("> quoted\nlazy line\n"),
    QStringLiteral("Heading\n===\n"),
    QStringLiteral("==\n"),
    QStringLiteral("---\nkey: value\n---\n"),
    QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n"),
    QStringLiteral("- item\n- other\n"),
    QStringLiteral("## Head\n"),
    QStringLiteral("see [text](https://x.org) and `span`\n"),
    QStringLiteral("`"),
    QStringLiteral("**"),
    QStringLiteral("[[Note]]"),
    QStringLiteral("#tag "),
    QStringLiteral("password: secret\n"),
    QStringLiteral("\n\n"),
};

// Turns an attribute's value into text for a failure report. A type that does not convert to a
// string shows only its type name, so two different values of such a type look alike in the report
// even though the comparison told them apart.
QString shown(const QVariant &value) {
    if (!value.isValid())
        return QStringLiteral("(none)");
    if (value.metaType() == QMetaType::fromType<QFont>())
        return value.value<QFont>().toString();
    // Written with its alpha, so that colours which differ only in transparency do not print the
    // same.
    if (value.metaType() == QMetaType::fromType<QColor>())
        return value.value<QColor>().name(QColor::HexArgb);
    if (value.metaType() == QMetaType::fromType<TextRange>()) {
        const TextRange r = value.value<TextRange>();
        return QStringLiteral("(%1, %2)").arg(r.location).arg(r.length);
    }
    const QString text = value.toString();
    return text.isEmpty() ? QString::fromUtf8(value.typeName()) : text;
}

// Takes a copy, because replace() changes the string it is called on. The result stays on one
// line.
QString visible(QString text) {
    return text.replace(u'\n', QStringLiteral("\\n")).replace(QChar::ObjectReplacementCharacter, QStringLiteral("[box]"));
}

// The first run where two texts' attributes differ, or nothing.
std::optional<std::string> firstDifference(const AttributedString &live, const AttributedString &fresh) {
    // The comparison below goes by position, which means something only when both texts have the
    // same characters.
    if (live.string() != fresh.string())
        return std::string("the texts differ");
    qsizetype i = 0;
    // Each turn compares one stretch over which both texts keep their attributes, then moves to
    // the nearer end of the two runs. With runs ending at 5 and 9 in one text and at 3 and 9 in
    // the other, it looks at 0, 3 and 5.
    while (i < live.length()) {
        TextRange a;
        TextRange b;
        const AttributedString::Attributes x = live.attributes(i, &a);
        const AttributedString::Attributes y = fresh.attributes(i, &b);
        if (x != y) {
            std::ostringstream out;
            const TextRange line = live.lineRange(TextRange(i, 0));
            out << "at " << i << " in line \"" << visible(live.string().mid(line.location, line.length)).toStdString()
                << "\" (column " << i - line.location << "):";
            // Keys from both sides, so an attribute that one text lacks is listed as well, as
            // (none).
            QStringList keys = x.keys() + y.keys();
            keys.removeDuplicates();
            for (const QString &key : std::as_const(keys)) {
                if (x.value(key) != y.value(key))
                    out << "\n    " << key.toStdString() << ": edited " << shown(x.value(key)).toStdString()
                        << ", fresh " << shown(y.value(key)).toStdString();
            }
            return out.str();
        }
        i = std::min(a.upperBound(), b.upperBound());
    }
    return std::nullopt;
}

// One step as the replacement it made: the units that differ between the texts before and after.
struct Replacement {
    // Counted in the text before the step; the string beside it is what stands there afterwards.
    TextRange range;
    QString text;
};

// Finds the smallest single replacement by cutting off what both texts share at the start and at
// the end. It need not be where the edit was made: typing "a" at the start of "aa" comes out as an
// insertion at 2, which gives the same text.
Replacement replacementBetween(const QString &before, const QString &after) {
    qsizetype prefix = 0;
    const qsizetype common = std::min(before.size(), after.size());
    while (prefix < common && before.at(prefix) == after.at(prefix))
        ++prefix;
    // Limited to what the prefix left over, so that the two never overlap. From "aa" to "aaa" the
    // prefix is 2; a suffix counted freely would be 2 as well and make the range's length
    // negative.
    qsizetype suffix = 0;
    while (suffix < common - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    return {TextRange(prefix, before.size() - prefix - suffix), after.mid(prefix, after.size() - prefix - suffix)};
}

// Compares an edited text with a fresh styling of the same characters. Both sides go through
// concealed(), which takes the caret's influence out, so whatever still differs comes from the
// restyling after an edit.
class RestyleInvariant : public ::testing::Test {
protected:
    // These settings decide what is styled and hidden, so they are set here and not left to what
    // an earlier test or the machine has stored.
    void SetUp() override {
        UserDefaultsManagement::setCodeBlockHighlight(true);
        UserDefaultsManagement::setHideMarkdownSyntax(true);
        UserDefaultsManagement::setInlineTags(true);
        folder = NoteTestSupport::registeredFolder();
    }

    // The text as the editor holds it, its syntax hidden as in an editor without focus.
    static AttributedString concealed(const AttributedString &text) {
        // Works in a storage of its own, so the text being edited keeps the syntax that its caret
        // shows.
        TextStorage storage;
        storage.setAttributedString(text);
        const QList<TextRange> blocks = CodeBlockDetector::shared().findCodeBlocks(storage.attributedString());
        NTP::refreshConcealedSyntax(storage, TextRange(0, 0), blocks, false);
        return storage.attributedString();
    }

    // The same characters with their content alone, styled as a load styles them.
    static AttributedString styledFromScratch(const AttributedString &text) {
        TextStorage storage;
        // Drops the styles and keeps the content. Anything left over from the edited text would
        // otherwise be carried into the result and hide a difference.
        storage.setAttributedString(TextObjectFormat::contentOf(text, TextRange(0, text.length())));
        // The highlighter writes directly into the storage's text, so the changes are bracketed as
        // one edit.
        storage.beginEditing();
        NTP::highlight(storage.mutableAttributedString());
        storage.updateParagraphStyle();
        storage.endEditing();
        return concealed(storage.attributedString());
    }

    // The difference a replacement leaves in a freshly loaded text, if any.
    std::optional<std::string> differenceAfter(const std::shared_ptr<Note> &note, const AttributedString &before,
                                               const Replacement &edit) {
        // A new storage and processor for each attempt, so nothing from an earlier one plays a
        // part.
        TextStorage storage;
        TextStorageProcessor processor;
        processor.setNoteProvider([note] { return note; });
        // Set before the text, as in walk(), so the processor is in place for the load as well as
        // for the edit.
        storage.setDelegate(&processor);
        storage.setAttributedString(before);
        if (!before.isEmpty()) {
            // The attributes come from the character before the edit, or from the first one when
            // the edit is at 0. The clamp needs at least one character, hence the check for an
            // empty text.
            AttributedString::Attributes typing =
                before.attributes(std::clamp<qsizetype>(edit.range.location - 1, 0, before.length() - 1));
            typing.insert(Key::font, UserDefaultsManagement::noteFont());
            storage.setTypingAttributes(typing);
        }
        storage.replaceCharacters(edit.range, edit.text);
        // An empty text has no runs to compare.
        if (storage.isEmpty())
            return std::nullopt;
        return firstDifference(concealed(storage.attributedString()), styledFromScratch(storage.attributedString()));
    }

    // A failing step again on the fewest lines of its text that still fail, for the report.
    std::string shrunk(const std::shared_ptr<Note> &note, AttributedString before, Replacement edit) {
        // Only the text and the replacement are tried again here, on a new load. A fault that
        // needs the styles, caches or undo steps built up by earlier edits does not come back, and
        // then there is nothing to shrink.
        if (!differenceAfter(note, before, edit))
            return "  (the step alone does not fail: the history before it matters)";
        // Goes over the lines again until a whole pass removes none, as a line that was needed at
        // first may no longer be once others have gone.
        for (bool removed = true; removed;) {
            removed = false;
            for (qsizetype at = 0; at < before.length();) {
                const TextRange line = before.lineRange(TextRange(at, 0));
                // Only lines wholly before or after the edit may go. For an insertion the range is
                // empty, so the line that starts right at it would pass as coming after; the
                // second condition on location keeps it.
                const bool beforeEdit = line.upperBound() <= edit.range.location;
                const bool afterEdit = line.location >= edit.range.upperBound() && line.location > edit.range.location;
                if (line.isEmpty() || (!beforeEdit && !afterEdit)) {
                    // An empty line range would leave the position where it is, so one is added to
                    // make sure the loop ends.
                    at = line.upperBound() + (line.isEmpty() ? 1 : 0);
                    continue;
                }
                AttributedString fewer = before.attributedSubstring(TextRange(0, line.location));
                fewer.append(before.attributedSubstring(TextRange(line.upperBound(), before.length() - line.upperBound())));
                // Taking out a line before the edit moves the edit back by its length: with 5
                // units removed, an edit at 12 is then at 7.
                Replacement moved = edit;
                if (beforeEdit)
                    moved.range.location -= line.length;
                // When the shorter text still fails it replaces the old one and the position
                // stays, because the next line now starts there. Otherwise the line is kept and
                // stepped over.
                if (differenceAfter(note, fewer, moved)) {
                    before = fewer;
                    edit = moved;
                    removed = true;
                } else {
                    at = line.upperBound();
                }
            }
        }
        // The pair held here was seen to fail, either by the first check or when its last line was
        // removed, which is why the difference can be read without asking whether there is one.
        std::ostringstream out;
        out << "  shrunk: \"" << visible(before.string()).toStdString() << "\"\n  replace (" << edit.range.location
            << ", " << edit.range.length << ") by \"" << visible(edit.text).toStdString() << "\":\n  "
            << *differenceAfter(note, before, edit);
        return out.str();
    }

    // Runs one random script over the note's text, until its steps or the time are up. The
    // script's seed is the run's first seed and the walk's number.
    void walk(const QString &name, const QByteArray &markdown, std::uint32_t firstSeed, std::uint32_t number,
              std::chrono::steady_clock::time_point deadline) {
        // Also names the file, so the walks of one run do not write over each other's notes.
        const std::uint32_t seed = firstSeed + number;
        const QString path = folder->url.toLocalFile() + u'/' + QString::number(seed) + QStringLiteral(".md");
        NoteTestSupport::writeFile(path, markdown);
        auto note = std::make_shared<Note>(QUrl::fromLocalFile(path), folder);
        note->load(false);

        // This storage, its undo stack and the note's cache live through the whole walk. What
        // earlier steps left in them is part of what is tested.
        TextStorage storage;
        TextStorageProcessor processor;
        processor.setNoteProvider([note] { return note; });
        storage.setDelegate(&processor);
        TextUndoStack undo;
        storage.setUndoStack(&undo);
        storage.setAttributedString(note->content());

        std::mt19937 rng(seed);
        // Both ends are included, and an upper end below the lower one counts as equal to it,
        // since the distribution requires them in order. How the distribution draws its numbers is
        // up to the standard library, so a seed repeats a script only with the same library.
        const auto pick = [&](qsizetype lo, qsizetype hi) {
            return std::uniform_int_distribution<qsizetype>(lo, std::max(lo, hi))(rng);
        };
        qsizetype caret = 0;
        const auto caretAttributes = [&](qsizetype at) {
            const AttributedString &text = storage.attributedString();
            if (text.isEmpty())
                return AttributedString::Attributes();
            // Text typed in takes the attributes of the character before it, except the tag, which
            // would otherwise spread over what is typed behind one, and the font, which starts as
            // the note's own.
            AttributedString::Attributes typing = text.attributes(std::clamp<qsizetype>(at - 1, 0, text.length() - 1));
            typing.remove(Key::tag);
            typing.insert(Key::font, UserDefaultsManagement::noteFont());
            return typing;
        };
        // Edits reach the storage in two ways. Typed ones go through a cursor on the document with
        // the typing flag set; the others replace characters directly, after the undo coalescing
        // is broken so they do not join the typing before them. Both leave the caret behind the
        // new text, where the next step is likely to happen.
        const auto replace = [&](TextRange range, const QString &text, bool typed) {
            storage.setTypingAttributes(caretAttributes(range.location));
            if (typed) {
                // As keys reach the editor: through the document.
                QTextCursor cursor(storage.document());
                // The first call sets the anchor and the second stretches the selection to the end
                // of the range; for an insertion both are the same place.
                cursor.setPosition(int(range.location));
                cursor.setPosition(int(range.upperBound()), QTextCursor::KeepAnchor);
                storage.setTyping(true);
                if (text.isEmpty())
                    cursor.removeSelectedText();
                else
                    cursor.insertText(text);
                storage.setTyping(false);
            } else {
                storage.breakUndoCoalescing();
                storage.replaceCharacters(range, text);
            }
            caret = range.location + text.length();
        };
        // A formatting command over the selection, as the editor applies it.
        const auto format = [&](TextRange selection) {
            const TextFormatter formatter(storage.string(), selection);
            std::optional<TextEdit> edit;
            // Fifteen commands: 0 to 13 have their own case and 14 falls to the default.
            switch (pick(0, 14)) {
            case 0: edit = formatter.bold(); break;
            case 1: edit = formatter.italic(); break;
            case 2: edit = formatter.header(QStringLiteral("##")); break;
            case 3: edit = formatter.list(); break;
            case 4: edit = formatter.quote(); break;
            case 5: edit = formatter.codeBlock(); break;
            case 6: edit = formatter.strike(); break;
            case 7: edit = formatter.codeSpan(); break;
            case 8: edit = formatter.link(); break;
            case 9: edit = formatter.wikiLink(); break;
            case 10: edit = formatter.todo(); break;
            case 11: edit = formatter.tab(); break;
            case 12: edit = formatter.unTab(); break;
            // Return as the editor takes it: a list goes on on the next line.
            case 13: edit = formatter.newLine(); break;
            default: edit = formatter.orderedList(); break;
            }
            // A command may have nothing to do for a selection. The step is still checked
            // afterwards, with the text as it was.
            if (edit)
                replace(edit->range, edit->text, false);
            return edit ? QStringLiteral("format (%1, %2) -> \"%3\"")
                              .arg(edit->range.location)
                              .arg(edit->range.length)
                              .arg(visible(edit->text))
                        : QStringLiteral("format: nothing to do");
        };

        for (int step = 0; step < stepsPerNote && std::chrono::steady_clock::now() < deadline; ++step) {
            const qsizetype length = storage.length();
            // Taken before the edit because a failure is shrunk from here. It holds the content
            // without the styles, as a load would start from.
            const AttributedString before = TextObjectFormat::contentOf(storage.attributedString(), TextRange(0, length));
            // Mostly near the last edit, as a person types; now and then elsewhere.
            const qsizetype at =
                pick(0, 9) < 7 ? std::clamp<qsizetype>(caret + pick(-3, 3), 0, length) : pick(0, length);
            QString edit;
            // Of the 14 equally likely outcomes, four type one character, two paste and two
            // format; Return, Backspace, cut, undo, redo and a fence have one each.
            switch (pick(0, 13)) {
            case 0:
            case 1:
            case 2:
            case 3: {
                const QString typed = typedCharacters.at(pick(0, typedCharacters.size() - 1));
                replace(TextRange(at, 0), typed, true);
                edit = QStringLiteral("type \"%1\" at %2").arg(visible(typed)).arg(at);
                break;
            }
            case 4:
                replace(TextRange(at, 0), QStringLiteral("\n"), true);
                edit = QStringLiteral("Return at %1").arg(at);
                break;
            case 5:
                if (at > 0)
                    replace(TextRange(at - 1, 1), QString(), true);
                edit = QStringLiteral("Backspace at %1").arg(at);
                break;
            case 6: {
                // Cut to what is left of the text: 5 units before the end, a length of 40 becomes
                // 5, and at the very end it is 0.
                const TextRange cut(at, std::min<qsizetype>(pick(1, 40), length - at));
                replace(cut, QString(), false);
                edit = QStringLiteral("cut (%1, %2)").arg(cut.location).arg(cut.length);
                break;
            }
            case 7:
            case 8: {
                const QString pasted = pastes.at(pick(0, pastes.size() - 1));
                // Front matter is only front matter at the very start.
                const qsizetype where = pasted.startsWith(u"---") ? 0 : at;
                replace(TextRange(where, 0), pasted, false);
                edit = QStringLiteral("paste \"%1\" at %2").arg(visible(pasted)).arg(where);
                break;
            }
            case 9:
                if (undo.canUndo())
                    undo.undo();
                edit = QStringLiteral("undo");
                break;
            case 10:
                if (undo.canRedo())
                    undo.redo();
                edit = QStringLiteral("redo");
                break;
            case 11:
            case 12:
                edit = format(TextRange(at, std::min<qsizetype>(pick(0, 12), length - at)));
                break;
            default: {
                // A fence opened or closed at a line start.
                const qsizetype lineStart = storage.attributedString().lineRange(TextRange(at, 0)).location;
                replace(TextRange(lineStart, 0), QStringLiteral("```\n"), true);
                edit = QStringLiteral("fence at %1").arg(lineStart);
                break;
            }
            }
            // Undo, redo and a step that does nothing leave the caret alone, and the text may have
            // become shorter than its position.
            caret = std::clamp<qsizetype>(caret, 0, storage.length());
            // As the editor does after each edit: the caret's syntax shows.
            if (!storage.isEmpty())
                NTP::refreshConcealedSyntax(storage, TextRange(caret, 0), note->codeBlockRangesCache().value_or(QList<TextRange>()),
                                            true);

            if (storage.isEmpty())
                continue;
            const QList<TextRange> blocks = CodeBlockDetector::shared().findCodeBlocks(storage.attributedString());
            // The cache is kept up to date as edits come in, and here it has to equal a scan of
            // the whole text. A cache that is not set counts as having no blocks. This comes
            // before the styles, so that a wrong cache is reported as such.
            if (note->codeBlockRangesCache().value_or(QList<TextRange>()) != blocks) {
                ADD_FAILURE() << name.toStdString() << ", step " << step << " (QUIRNEL_RESTYLE_SEED=" << firstSeed
                              << "), after " << edit.toStdString() << ": the code blocks differ from a scan of the whole text";
                // Ends this walk only, since further steps would start from a text already known
                // to be wrong. The failure is not fatal, so the other walks still run.
                return;
            }
            const auto difference =
                firstDifference(concealed(storage.attributedString()), styledFromScratch(storage.attributedString()));
            if (difference) {
                // The step's replacement is worked out from the two texts, because an undo or redo
                // does not say what it changed.
                ADD_FAILURE() << name.toStdString() << ", step " << step << " (QUIRNEL_RESTYLE_SEED=" << firstSeed
                              << "), after " << edit.toStdString() << ":\n  " << *difference << "\n"
                              << shrunk(note, before, replacementBetween(before.string(), storage.string()));
                return;
            }
        }
    }

    std::shared_ptr<Project> folder;
};

// Setting the variable to the number named in a failure repeats that run's scripts. When it is
// unset or not a number, toUInt reports failure and the fixed seed is used.
std::uint32_t firstSeed() {
    bool ok = false;
    const std::uint32_t seed = qEnvironmentVariable("QUIRNEL_RESTYLE_SEED").toUInt(&ok);
    return ok ? seed : 4111;
}

TEST_F(RestyleInvariant, EveryEditLeavesTheStylesOfAFreshLoad) {
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    const std::uint32_t seed = firstSeed();
    // Counts the walks over both loops. The six welcome notes get 0 to 5 and the rounds of the
    // mixed note 6 to 9, so from the default seed of 4111 those rounds run with 4117 to 4120.
    std::uint32_t number = 0;
    for (const QString &resource : welcomeNotes) {
        QFile file(resource);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << resource.toStdString();
        // The third part of the path, counted from 0 with ":" as the first, is the note's own
        // name, such as "4. Code blocks.textbundle".
        walk(resource.section(u'/', 2, 2), file.readAll(), seed, number++, deadline);
    }
    // The same text each time; only the seed differs, and with it the script.
    for (int round = 0; round < 4; ++round)
        walk(QStringLiteral("mixed note"), mixedNote, seed, number++, deadline);
}

} // namespace
