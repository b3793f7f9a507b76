/*
 * Checks how a text storage records edits into a TextUndoStack and how the stack plays them back.
 * Keys typed while the storage is marked as typing join into one step, while other replacements
 * stand alone and styling or loading leaves no step. Undo and redo go from the stack to the
 * storage attached last, which changes its text, reports the range put back and counts as a user
 * edit. A step is replayed only on text that it fits.
 */
#include "core/AttributedBox.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/TextStorage.h"
#include "core/TextUndoStack.h"

#include <QCoreApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace Key = AttributedStringKey;

namespace {

// A storage recording into its own history; keys are typed through a document cursor, as the
// editor's own typing reaches the document.
struct Recording {
    TextStorage storage;
    TextUndoStack stack;
    int userEdits = 0;

    // The handler captures this object, so a Recording has to stay where it was built.
    explicit Recording(const QString &text) {
        storage.setAttributedString(AttributedString(text));
        storage.setUndoStack(&stack);
        storage.setUserEditHandler([this] { ++userEdits; });
    }
    // Sends one insertion per key, as a keyboard would, so that joining them is the storage's
    // work. The cursor moves along behind each inserted character.
    void type(qsizetype at, const QString &keys) {
        const TypingScope typing(storage);
        QTextCursor cursor(storage.document());
        cursor.setPosition(int(at));
        for (const QChar key : keys)
            cursor.insertText(QString(key));
    }
    void backspace(qsizetype at, int times) {
        const TypingScope typing(storage);
        QTextCursor cursor(storage.document());
        cursor.setPosition(int(at));
        for (int i = 0; i < times; ++i)
            cursor.deletePreviousChar();
    }
    // Holds the typing mark for one scope and takes it off on each way out. An edit made after
    // that, such as a plain replacement, is not joined to the typed keys.
    struct TypingScope {
        explicit TypingScope(TextStorage &s) : storage(s) { storage.setTyping(true); }
        ~TypingScope() { storage.setTyping(false); }
        TextStorage &storage;
    };
};

} // namespace

// Each case starts from "Hello" and gives the number of steps and the text after one undo. Undoing
// all must lead back to "Hello", and redoing all followed by one undo must give the same text as
// before.
TEST(TextStorageUndo, TypingJoinsOneStepUntilCoalescingBreaks) {
    struct Case {
        const char *name;
        std::function<void(Recording &)> edits;
        int steps;
        const char *afterOneUndo;
    };
    const std::vector<Case> cases = {
        {"typing on", [](Recording &r) { r.type(5, QStringLiteral(" there")); }, 1, "Hello"},
        {"typing, then deleting back into it and further",
         [](Recording &r) {
             // From "Helloxy" four deletions at 7 remove "xy" and then "lo", leaving "Hel". One
             // undo must restore the two old letters and drop the two typed ones, since all of it
             // is a single step.
             r.type(5, QStringLiteral("xy"));
             r.backspace(7, 4);
         },
         1, "Hello"},
        {"typing elsewhere", [](Recording &r) {
             r.type(5, QStringLiteral("!"));
             r.type(0, QStringLiteral(">"));
         },
         2, "Hello!"},
        {"a pause",
         [](Recording &r) {
             r.type(5, QStringLiteral("abc"));
             // Stands in for the pause: the second word continues right where the first ended, so
             // only this call keeps the two apart.
             r.storage.breakUndoCoalescing();
             r.type(8, QStringLiteral("def"));
         },
         2, "Helloabc"},
        {"inserted text is a step of its own",
         [](Recording &r) {
             r.type(5, QStringLiteral("ab"));
             // Made without the typing mark, so it neither joins the keys before it nor lets the
             // "c" typed at its end join it.
             r.storage.replaceCharacters(TextRange(7, 0), QStringLiteral("PASTE"));
             r.type(12, QStringLiteral("c"));
         },
         3, "HelloabPASTE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recording r(QStringLiteral("Hello"));
        c.edits(r);
        EXPECT_EQ(r.stack.count(), c.steps);
        r.stack.undo();
        EXPECT_EQ(r.storage.string(), QString::fromUtf8(c.afterOneUndo));
        while (r.stack.canUndo())
            r.stack.undo();
        EXPECT_EQ(r.storage.string(), QStringLiteral("Hello"));
        while (r.stack.canRedo())
            r.stack.redo();
        r.stack.undo();
        EXPECT_EQ(r.storage.string(), QString::fromUtf8(c.afterOneUndo)) << "after redoing all";
    }
}

TEST(TextStorageUndo, LoadsStylingAndReplaysAreNeverRecorded) {
    Recording r(QStringLiteral("Some text"));
    EXPECT_EQ(r.stack.count(), 0);
    r.storage.addAttribute(Key::foregroundColor, QColor(Qt::red), TextRange(0, 4));
    r.storage.highlightKeyword(QStringLiteral("text"));
    r.storage.removeHighlight();
    EXPECT_EQ(r.stack.count(), 0);
    EXPECT_EQ(r.userEdits, 0);

    r.type(9, QStringLiteral("!"));
    EXPECT_EQ(r.userEdits, 1);
    std::optional<TextRange> putBack;
    // The handler learns which range of the new text a replay has put back. Undoing the "!" leaves
    // an empty range at 9, redoing it gives one unit at 9.
    r.storage.setReplayHandler([&](TextRange range) { putBack = range; });
    r.stack.undo();
    EXPECT_EQ(putBack, TextRange(9, 0));
    r.stack.redo();
    EXPECT_EQ(putBack, TextRange(9, 1));
    // Undo and redo are user edits, but no new steps.
    EXPECT_EQ(r.userEdits, 3);
    EXPECT_EQ(r.stack.count(), 1);

    // A load adds no step and is no user edit, and it leaves the history in place.
    r.storage.setAttributedString(AttributedString(QStringLiteral("Other")));
    EXPECT_EQ(r.stack.count(), 1);
    EXPECT_EQ(r.userEdits, 3);
}

TEST(TextStorageUndo, AnAttachmentComesBackWithItsContent) {
    TextStorage storage;
    TextUndoStack stack;
    AttributedString text(QStringLiteral("- "));
    text.append(AttributedBox::getCleanChecked());
    text.append(AttributedString(QStringLiteral(" done")));
    storage.setAttributedString(text);
    storage.setUndoStack(&stack);

    // The four units replaced include the box at index 2. The undo step must therefore keep
    // attributes along with characters, or a bare U+FFFC would return.
    storage.replaceCharacters(TextRange(0, 4), QStringLiteral("gone"));
    EXPECT_EQ(storage.string(), QStringLiteral("gonedone"));
    stack.undo();
    EXPECT_EQ(storage.string(), QStringLiteral("- \uFFFC done"));
    EXPECT_EQ(storage.attributedString().attribute(Key::todo, 2).toInt(), 1);
    EXPECT_TRUE(storage.attributedString().attribute(Key::attachment, 2).isValid());
}

TEST(TextStorageUndo, AHistoryThatNoLongerFitsTheTextIsDropped) {
    Recording r(QStringLiteral("Hello"));
    r.type(5, QStringLiteral(" world"));
    // The note was read again from its file.
    r.storage.setAttributedString(AttributedString(QStringLiteral("Changed elsewhere")));
    // The step was made on "Hello world", so undoing it here must leave the new text untouched.
    r.stack.undo();
    EXPECT_EQ(r.storage.string(), QStringLiteral("Changed elsewhere"));
    // The count is read only after pending events have run, so the history may be dropped from the
    // event loop and not within undo() itself.
    QCoreApplication::processEvents();
    EXPECT_EQ(r.stack.count(), 0);
}

TEST(TextStorageUndo, EachStackReplaysOnTheStorageUsedLast) {
    TextUndoStack stack;
    TextStorage first;
    first.setAttributedString(AttributedString(QStringLiteral("abc")));
    first.setUndoStack(&stack);
    first.replaceCharacters(TextRange(3, 0), QStringLiteral("d"));
    {
        TextStorage second;
        second.setAttributedString(AttributedString(QStringLiteral("abcd")));
        // Attaching the second storage makes it the stack's target. It holds the same "abcd", so
        // the step recorded by the first fits it, and the undo changes the second alone.
        second.setUndoStack(&stack);
        stack.undo();
        EXPECT_EQ(second.string(), QStringLiteral("abc"));
        EXPECT_EQ(first.string(), QStringLiteral("abcd"));
    }
    // The storage that went let go of the stack: nothing to replay on.
    EXPECT_EQ(stack.target(), nullptr);
    // With no target the redo must do nothing. Replayed on the first storage, it would insert a
    // second "d".
    stack.redo();
    EXPECT_EQ(first.string(), QStringLiteral("abcd"));
}
