/*
 * Types, clicks and pastes in the main window's editor and checks its spelling marks, suggestions,
 * automatic replacements and smart cut and paste. The marks are extra selections laid over the
 * document, so they change neither the note's text nor its undo history, while an automatic
 * replacement is an undo step of its own. Marks appear a turn of the event loop after a change, so
 * show() and type() let the loop run before marked() is read. SetUp leaves only continuous
 * checking on, and a test switches on what else it needs.
 */
#include "app/View/EditTextView.h"
#include "core/TextStorage.h"
#include "core/TextUndoStack.h"
#include "core/UserDefaultsManagement.h"
#include "platform/SpellChecker.h"
#include "platform/StandardFolders.h"
#include "tests/app/View/EditorTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

using AppTestSupport::waitUntil;
using EditorTestSupport::noteWith;
using AppTestSupport::nextTurnsRan;
using Kind = EditTextView::TextChecking;

namespace {

class EditTextViewCheckingTest : public EditorTestSupport::MainWindowFixture {
protected:
    void SetUp() override {
        if (!SpellChecker::shared().isAvailable())
            GTEST_SKIP() << "no Hunspell dictionary installed (scripts/install-deps installs hunspell-en-us)";
        // Smart insert and delete is not among these; the test that uses it switches it on and off
        // itself.
        for (const Kind kind : {Kind::continuousSpellChecking, Kind::automaticSpellingCorrection,
                                Kind::automaticQuoteSubstitution, Kind::automaticDashSubstitution})
            editor().setTextCheckingEnabled(kind, false);
        editor().setTextCheckingEnabled(Kind::continuousSpellChecking, true);
    }
    // Runs after a skip in SetUp as well.
    void TearDown() override {
        editor().setTextCheckingEnabled(Kind::continuousSpellChecking, false);
        MainWindowFixture::TearDown();
    }
    static TextStorage &text() { return *editor().textStorage(); }

    static std::shared_ptr<Note> show(const QByteArray &content) {
        auto note = noteWith(QStringLiteral("Spelling.md"), content);
        editor().fill(note, false, false);
        editor().setFocus(Qt::OtherFocusReason);
        // The caret goes to the end, so that type() appends to the content.
        editor().setSelectedRange(TextRange(text().length(), 0));
        // The marks are set by a zero-time timer after the text changed.
        EXPECT_TRUE(nextTurnsRan());
        return note;
    }
    static QStringList marked() {
        QStringList words;
        for (const TextRange &range : editor().misspelledRanges())
            words.append(text().string().mid(range.location, range.length));
        return words;
    }
    static void type(const QString &keys) {
        // Real key events pass through the editor's own key handling, where a change made directly
        // in the document would not.
        QTest::keyClicks(&editor(), keys);
        EXPECT_TRUE(nextTurnsRan());
    }
    static void undo() { QTest::keyClick(&editor(), Qt::Key_Z, Qt::ControlModifier); }
    static QPoint pointOf(qsizetype position) {
        QTextCursor cursor(text().document());
        cursor.setPosition(int(position));
        // Two pixels to the right of the caret's place, so the point lies on the character after
        // the position and not on the border between two.
        return editor().cursorRect(cursor).center() + QPoint(2, 0);
    }
};

TEST_F(EditTextViewCheckingTest, MarksProseButNeverCodeAndNeverTheFileOrTheHistory) {
    const auto note = show("A teh paragraph.\n\nThe `teh` span and\n\n```\nteh block\n```\n");
    EXPECT_EQ(marked(), QStringList({"teh"}));
    // Offset 2, right after "A ": of the three places where the word stands, only the one in prose
    // is marked.
    EXPECT_EQ(editor().misspelledRanges().constFirst(), TextRange(2, 3));
    const QList<QTextEdit::ExtraSelection> marks = editor().extraSelections();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks.constFirst().format.underlineStyle(), QTextCharFormat::WaveUnderline);
    EXPECT_EQ(marks.constFirst().format.underlineColor(), QColor(Qt::red));

    EXPECT_EQ(note->undoManager().count(), 0) << "marking is no edit";
    editor().save();
    ASSERT_TRUE(waitUntil([&] { return !note->contentString().isEmpty(); }));
    EXPECT_FALSE(note->contentString().contains(QChar(0x2019)));
    EXPECT_EQ(note->contentString(), QStringLiteral("A teh paragraph.\n\nThe `teh` span and\n\n```\nteh block\n```\n"));

    editor().setTextCheckingEnabled(Kind::continuousSpellChecking, false);
    EXPECT_TRUE(waitUntil([] { return editor().extraSelections().isEmpty(); })) << "switched off";
}

TEST_F(EditTextViewCheckingTest, AWordBeingTypedIsMarkedOnceItEnds) {
    show("Start ");
    type(QStringLiteral("teh"));
    // The caret still touches the word, which may go on, so it is not judged yet. The space ends
    // it.
    EXPECT_TRUE(marked().isEmpty());
    type(QStringLiteral(" "));
    EXPECT_EQ(marked(), QStringList({"teh"}));
}

TEST_F(EditTextViewCheckingTest, TheMenuOffersSuggestionsAndLearningReplacingInOneStep) {
    // A word of its own each run: what a run learned stays learned.
    static int runs = 0;
    // The first run has no q at the end and each repeat in the same process adds one more.
    const QString unknown = QStringLiteral("blorptastic") + QString(runs++, u'q');
    const auto note = show("Say teh word and " + unknown.toUtf8() + ".\n");
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    // Position 5 lies inside "teh", which covers 4 to 6. The spelling items are placed before the
    // "Copy" that is already in the menu.
    editor().addSpellingItems(menu, pointOf(5));
    QStringList titles;
    for (const QAction *item : menu.actions())
        titles.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    // One suggestion, a separator, the two spelling items, another separator and "Copy" make six
    // at the least.
    ASSERT_GE(titles.size(), 6);
    EXPECT_EQ(titles.constFirst(), QStringLiteral("the"));
    // The suggestions come before the first separator, so its index is also their number.
    EXPECT_LE(titles.indexOf(QStringLiteral("-")), 5) << "at most five suggestions";
    EXPECT_EQ(titles.mid(titles.size() - 4), QStringList({"Ignore Spelling", "Learn Spelling", "-", "Copy"}));

    menu.actions().constFirst()->trigger();
    EXPECT_EQ(text().string(), QStringLiteral("Say the word and ") + unknown + QStringLiteral(".\n"));
    EXPECT_EQ(note->undoManager().count(), 1);
    undo();
    EXPECT_EQ(text().string(), QStringLiteral("Say teh word and ") + unknown + QStringLiteral(".\n"));

    QMenu learning;
    // The unknown word starts at 17, after "Say teh word and ", so position 20 is inside it.
    editor().addSpellingItems(learning, pointOf(20));
    const QList<QAction *> items = learning.actions();
    const auto learn = std::find_if(items.cbegin(), items.cend(),
                                    [](const QAction *item) { return item->text() == QStringLiteral("Learn Spelling"); });
    ASSERT_NE(learn, items.cend());
    (*learn)->trigger();
    // Learning takes the mark off the learned word at once and leaves the other one.
    EXPECT_EQ(marked(), QStringList({"teh"}));

    QMenu correct;
    // Position 9 is inside "word".
    editor().addSpellingItems(correct, pointOf(9));
    EXPECT_TRUE(correct.actions().isEmpty()) << "a correct word has no items";

    // A new checker on the same dictionary file knows the word only if learning has written it
    // there.
    const SpellChecker restarted(QStringLiteral("/usr/share/hunspell"), QStringLiteral("en_US"),
                                 StandardFolders::applicationSupport() + QStringLiteral("/dictionary"));
    EXPECT_TRUE(const_cast<SpellChecker &>(restarted).isCorrect(unknown)) << "learned for the next start";
}

TEST_F(EditTextViewCheckingTest, AutomaticCorrectionIsAStepOfItsOwn) {
    editor().setTextCheckingEnabled(Kind::automaticSpellingCorrection, true);
    show("Go ");
    type(QStringLiteral("teh "));
    EXPECT_EQ(text().string(), QStringLiteral("Go the "));
    EXPECT_EQ(editor().selectedRange(), TextRange(7, 0));
    // The first undo takes back the correction alone and gives "Go teh "; the second takes back
    // the typing and gives "Go ".
    undo();
    EXPECT_EQ(text().string(), QStringLiteral("Go teh "));
    undo();
    EXPECT_EQ(text().string(), QStringLiteral("Go "));

    // The backtick is never closed, yet what follows it already counts as code.
    show("Code `x ");
    type(QStringLiteral("teh "));
    EXPECT_EQ(text().string(), QStringLiteral("Code `x teh ")) << "never in code";
}

TEST_F(EditTextViewCheckingTest, QuotesAndDashesWhileTypingButNotInCodeOrWhenOff) {
    editor().setTextCheckingEnabled(Kind::automaticDashSubstitution, true);
    editor().setTextCheckingEnabled(Kind::automaticQuoteSubstitution, true);
    show("");
    // The two hyphens become a dash once the space after them is typed; undo brings back both
    // hyphens and keeps that space.
    type(QStringLiteral("a -- "));
    EXPECT_EQ(text().string(), QString::fromUtf8("a – "));
    undo();
    EXPECT_EQ(text().string(), QStringLiteral("a -- ")) << "a step of its own";
    show("");
    // The quote after a space opens, the one after a letter closes, and the one inside a word
    // becomes an apostrophe.
    type(QStringLiteral("a -- b \"hi\" it's"));
    EXPECT_EQ(text().string(), QString::fromUtf8("a – b “hi” it’s"));

    show("`x ");
    type(QStringLiteral("a -- \"b"));
    EXPECT_EQ(text().string(), QStringLiteral("`x a -- \"b")) << "inside a code span";

    editor().setTextCheckingEnabled(Kind::automaticDashSubstitution, false);
    editor().setTextCheckingEnabled(Kind::automaticQuoteSubstitution, false);
    show("");
    type(QStringLiteral("a -- \"b"));
    EXPECT_EQ(text().string(), QStringLiteral("a -- \"b"));
}

TEST_F(EditTextViewCheckingTest, SmartCutAndPasteKeepOneSpaceBetweenWords) {
    editor().setTextCheckingEnabled(Kind::smartInsertDelete, true);
    show("a word b");
    // The range covers "word" without its spaces. A plain cut would leave both of them, as the
    // last part of the test shows, so the smart one removes one space as well.
    editor().setSelectedRange(TextRange(2, 4));
    editor().cut();
    EXPECT_EQ(text().string(), QStringLiteral("a b"));
    // Set afresh, so that the paste does not depend on what the cut put on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("word"));
    editor().setSelectedRange(TextRange(1, 0));
    editor().paste();
    EXPECT_EQ(text().string(), QStringLiteral("a word b")) << "a space after the letter, none beside the space";
    // The end of the text, right after "b": a space is added before the word and none after it.
    editor().setSelectedRange(TextRange(8, 0));
    editor().paste();
    EXPECT_EQ(text().string(), QStringLiteral("a word b word"));

    editor().setTextCheckingEnabled(Kind::smartInsertDelete, false);
    show("a word b");
    editor().setSelectedRange(TextRange(2, 4));
    editor().cut();
    EXPECT_EQ(text().string(), QStringLiteral("a  b"));
}

TEST_F(EditTextViewCheckingTest, TheEditMenuSwitchesTheFocusedEditorAndStoresTheSetting) {
    show("A teh word.\n");
    // Switched off on the editor, so that the first click in the menu has something to turn on.
    editor().setTextCheckingEnabled(Kind::continuousSpellChecking, false);
    auto *menu = window().window()->findChild<QMenu *>(QStringLiteral("spellingMenu"));
    ASSERT_NE(menu, nullptr);
    auto *item = menu->findChild<QAction *>(QStringLiteral("spellingMenu.continuous"));
    ASSERT_NE(item, nullptr);
    // The check mark is brought up to date when the menu is about to open. The menu is never shown
    // here, so the signal is sent by hand.
    emit menu->aboutToShow();
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(UserDefaultsManagement::continuousSpellChecking());
    EXPECT_TRUE(editor().isTextCheckingEnabled(Kind::continuousSpellChecking));
    EXPECT_TRUE(waitUntil([] { return marked() == QStringList({"teh"}); })) << marked().join(u',').toStdString();
    emit menu->aboutToShow();
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(UserDefaultsManagement::continuousSpellChecking());
    EXPECT_FALSE(editor().isTextCheckingEnabled(Kind::continuousSpellChecking));
}

TEST_F(EditTextViewCheckingTest, Screenshot) {
    show("# Spelling\n\nA paragraph with teh mistake and anothr one.\n\nCode `teh` stays clean.\n");
    // The third mistake stands in a code span and is not marked, so the picture shows both cases.
    EXPECT_EQ(marked(), QStringList({"teh", "anothr"}));
    EditorTestSupport::shoot(*window().window(), QStringLiteral("editor-spelling"));
}

} // namespace
