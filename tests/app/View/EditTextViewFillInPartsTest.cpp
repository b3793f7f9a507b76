#include "app/View/EditTextView.h"
#include "core/TextStorage.h"
#include "tests/app/View/EditorTestSupport.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/TextAttachment.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>

using AppTestSupport::waitUntil;
using EditorTestSupport::noteWith;

namespace {

class EditTextViewFillInParts : public EditorTestSupport::EditorFixture {
protected:
    void TearDown() override {
        editor().fillsInPartsFrom = m_fillsFrom;
        editor().waitsForFillFrom = m_waitsFrom;
        editor().savesAfterPauseFrom = m_savesFrom;
        EditorFixture::TearDown();
    }

    // About 300 KB of sections with tasks, code and quotes, and one place to type at halfway.
    static QByteArray longNote() {
        QByteArray text = "# Long\n\n";
        for (int section = 0; section < 1200; ++section) {
            const QByteArray n = QByteArray::number(section);
            if (section == 600)
                text += "Type here: AT\n\n";
            text += "## Section " + n + "\n\nSome **bold** and `code` with a [link](https://x.org/" + n + ").\n";
            text += "- [ ] open task " + n + "\n- [x] done\n> a quote\n\n```cpp\nint f() { return " + n + "; }\n```\n\n";
        }
        return text;
    }

    static qsizetype typingPlace() { return text().string().indexOf(QStringLiteral("AT\n")); }

    // Shows the note without letting events run: the fill has only begun.
    static void showAtOnce(const std::shared_ptr<Note> &note) {
        editor().fill(note, false, false);
        editor().setFocus(Qt::OtherFocusReason);
    }

    qsizetype m_fillsFrom = editor().fillsInPartsFrom;
    qsizetype m_waitsFrom = editor().waitsForFillFrom;
    qsizetype m_savesFrom = editor().savesAfterPauseFrom;
};

// While the document fills, the note takes no key and a save writes the whole note; once all of
// it is in, keys are taken again.
TEST_F(EditTextViewFillInParts, TheNoteTakesNoKeyAndIsSavedWholeUntilItIsIn) {
    editor().fillsInPartsFrom = 64 * 1024;
    editor().waitsForFillFrom = 64 * 1024;
    const QByteArray source = longNote();
    const std::shared_ptr<Note> note = noteWith(QStringLiteral("Long.md"), source);
    showAtOnce(note);
    ASSERT_TRUE(editor().isFillingInParts());
    EXPECT_LT(editor().document()->characterCount() - 1, text().length() / 2);
    EXPECT_TRUE(editor().isReadOnly());
    EditorTestSupport::shoot(*window().window(), QStringLiteral("editor-filling-in-parts"));

    QTest::keyClick(&editor(), Qt::Key_X);
    EXPECT_EQ(text().string(), note->contentString());
    editor().save();
    note->waitForPendingWrite();
    EXPECT_EQ(onDisk(*note), source);

    ASSERT_TRUE(waitUntil([] { return !editor().isFillingInParts(); }));
    EXPECT_FALSE(editor().isReadOnly());
    EXPECT_EQ(editor().document()->characterCount() - 1, text().length());
    editor().setSelectedRange(TextRange(typingPlace(), 0));
    QTest::keyClicks(&editor(), QStringLiteral("ok "));
    ASSERT_TRUE(waitUntil([&] { return !note->isBlocked(); }));
    QByteArray expected = source;
    expected.insert(expected.indexOf("AT\n"), "ok ");
    EXPECT_EQ(onDisk(*note), expected);
}

// A note short enough to be filled at once shows what its fill in one turn showed: its scroll
// place at once, its caret when the focus comes, and a key typed before the rest came in, also
// in an editor that has the focus already.
TEST_F(EditTextViewFillInParts, AShorterNoteShowsWhatAFillInOneTurnShows) {
    const QByteArray source = longNote();
    const qsizetype place = QString::fromUtf8(source).indexOf(QStringLiteral("AT\n"));
    struct Shown {
        bool filling = false;
        int top = 0;
        TextRange caret;
        QByteArray saved;
    };
    enum class Focus { none, afterFill, beforeFill };
    const auto open = [&](bool inParts, Focus focus) {
        editor().fillsInPartsFrom = inParts ? 64 * 1024 : source.size() + 1;
        const std::shared_ptr<Note> note = noteWith(QStringLiteral("Long.md"), source);
        note->setScrollPosition(int(place));
        note->setSelectedRange(TextRange(place + 1, 1));
        const auto focusEditor = [] {
            editor().setFocus(Qt::OtherFocusReason);
            EXPECT_TRUE(waitUntil([] { return QApplication::focusWidget() == &editor(); }));
        };
        editor().clearFocus();
        if (focus == Focus::beforeFill)
            focusEditor();
        editor().fill(note, false, false);
        Shown shown;
        shown.filling = editor().isFillingInParts();
        shown.top = editor().cursorForPosition(QPoint(0, 0)).position();
        if (focus == Focus::afterFill) {
            focusEditor();
            shown.caret = editor().selectedRange();
        }
        QTest::keyClick(&editor(), Qt::Key_X);
        EXPECT_FALSE(editor().isFillingInParts());
        EXPECT_FALSE(editor().isReadOnly());
        EXPECT_TRUE(waitUntil([&] { return !note->isBlocked(); }));
        note->waitForPendingWrite();
        shown.saved = onDisk(*note);
        return shown;
    };
    for (const auto &[focus, name] : {std::pair(Focus::afterFill, "the focus, then a key"),
                                      std::pair(Focus::none, "a key at once"),
                                      std::pair(Focus::beforeFill, "shown in the focused editor")}) {
        SCOPED_TRACE(name);
        const Shown whole = open(false, focus);
        const Shown parts = open(true, focus);
        EXPECT_FALSE(whole.filling);
        EXPECT_TRUE(parts.filling);
        EXPECT_EQ(parts.top, whole.top);
        EXPECT_EQ(parts.caret, whole.caret);
        EXPECT_EQ(parts.saved, whole.saved);
        EXPECT_NE(parts.saved, source);
    }
}

// A drop on a shorter note that is still coming in is taken, the rest put in first; so is a
// shortcut in the focused editor (the window's own paste or bold asks the editor first).
TEST_F(EditTextViewFillInParts, AShorterNoteTakesADropOrAShortcutWhileItComesIn) {
    editor().fillsInPartsFrom = 64 * 1024;
    const QByteArray source = longNote();
    const std::shared_ptr<Note> note = noteWith(QStringLiteral("Long.md"), source);
    editor().clearFocus();
    editor().fill(note, false, false);
    ASSERT_TRUE(editor().isFillingInParts());
    QMimeData data;
    data.setText(QStringLiteral("dropped"));
    const QPoint at(4, 4);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor().viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_FALSE(editor().isFillingInParts());
    const qsizetype before = text().length();
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor().viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(text().length(), before + 7);
    EXPECT_TRUE(text().string().contains(QStringLiteral("dropped")));

    editor().setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() == &editor(); }));
    editor().fill(noteWith(QStringLiteral("Long2.md"), source), false, false);
    ASSERT_TRUE(editor().isFillingInParts());
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(&editor(), &shortcut);
    EXPECT_FALSE(editor().isFillingInParts());
    EXPECT_FALSE(editor().isReadOnly());
}

// The pictures of the parts filled later get their room from their files as those parts come
// in, and are laid out with it, also when an edit brings the rest in at once.
TEST_F(EditTextViewFillInParts, PicturesOfLaterPartsAreLaidOutWithTheirRoom) {
    editor().fillsInPartsFrom = 64 * 1024;
    editor().waitsForFillFrom = 64 * 1024;
    const auto in = EditorTestSupport::folder();
    QDir(in->url.toLocalFile()).mkpath(QStringLiteral("i"));
    QImage picture(QSize(90, 140), QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(in->url.toLocalFile() + QStringLiteral("/i/far.png")));
    const QByteArray source = longNote() + "\n![](i/far.png)\nEnd\n";
    for (const bool editAtOnce : {false, true}) {
        SCOPED_TRACE(editAtOnce ? "an edit fills the rest at once" : "filled between events");
        showAtOnce(noteWith(in, QStringLiteral("Pictures.md"), source));
        ASSERT_TRUE(editor().isFillingInParts());
        if (editAtOnce)
            text().replaceCharacters(TextRange(0, 0), QStringLiteral("x"));
        ASSERT_TRUE(waitUntil([] { return !editor().isFillingInParts(); }));
        const qsizetype farAt = text().string().lastIndexOf(QChar::ObjectReplacementCharacter);
        const auto far = text().attributedString().attribute(AttributedStringKey::attachment, farAt).value<TextAttachmentRef>();
        ASSERT_TRUE(far);
        EXPECT_TRUE(far->roomReserved || !far->image.isNull());
        EXPECT_EQ(far->bounds.size(), QSizeF(90, 140));
        const QTextBlock block = editor().document()->findBlock(int(farAt));
        EXPECT_GE(editor().document()->documentLayout()->blockBoundingRect(block).height(), 140);
    }
}

// In a note long enough that typing is saved after a pause, every typed character still reaches
// the file: after the pause, and when another note is shown before it.
TEST_F(EditTextViewFillInParts, TypingInALongNoteIsSavedByteForByte) {
    editor().savesAfterPauseFrom = 64 * 1024;
    const QByteArray source = longNote();
    for (const bool switchAtOnce : {false, true}) {
        SCOPED_TRACE(switchAtOnce ? "another note shown at once" : "a pause");
        const std::shared_ptr<Note> note = noteWith(QStringLiteral("Long.md"), source);
        show(note);
        editor().setSelectedRange(TextRange(typingPlace(), 0));
        QTest::keyClicks(&editor(), QStringLiteral("typed "));
        QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("é"));
        QApplication::sendEvent(&editor(), &accented);
        QTest::keyClick(&editor(), Qt::Key_Space);
        QTest::keyClick(&editor(), Qt::Key_Backspace);
        QTest::keyClick(&editor(), Qt::Key_Return);
        EXPECT_TRUE(editor().hasUnsavedTyping());
        if (switchAtOnce)
            show(noteWith(QStringLiteral("Other.md"), "# Other\n"));
        else
            ASSERT_TRUE(waitUntil([] { return !editor().hasUnsavedTyping(); }));
        note->waitForPendingWrite();
        QByteArray expected = source;
        expected.insert(expected.indexOf("AT\n"), "typed \xC3\xA9\n");
        EXPECT_EQ(onDisk(*note), expected);
    }
}

} // namespace
