#include "app/EditorViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/LayoutManager.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/TextStorage.h"
#include "tests/app/View/EditorTestSupport.h"
#include "tests/app/View/RunSessionBus.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

namespace Key = AttributedStringKey;
using AppTestSupport::nextTurnsRan;
using AppTestSupport::waitUntil;

// What reaches the desktop: every URL of the schemes it is asked for.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // In order of arrival; tests clear it between steps so that a comparison covers the latest
    // click alone.
    QList<QUrl> opened;
public slots:
    // Qt calls this slot by its name, given as a string in SetUpTestSuite, so renaming it would
    // compile and still break the recording.
    void open(const QUrl &url) { opened.append(url); }
};

namespace {

// Schemes that must not open are listed as well: if such a link got through, it would show up in
// the recorder instead of reaching the desktop.
const QStringList recordedSchemes{QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("mailto"),
                                  QStringLiteral("file"),  QStringLiteral("smb"),   QStringLiteral("javascript"),
                                  QStringLiteral("quirnel")};

class EditTextViewMouseTest : public EditorTestSupport::MainWindowFixture {
protected:
    static void SetUpTestSuite() {
        // Before anything connects to the session bus, so reveals reach the stand-in.
        s_files = &RunSessionBus::fileManager();
        MainWindowFixture::SetUpTestSuite();
        s_recorder = new UrlRecorder;
        for (const QString &scheme : recordedSchemes)
            QDesktopServices::setUrlHandler(scheme, s_recorder, "open");
    }
    // The handlers are removed while the recorder still exists, because they refer to it.
    static void TearDownTestSuite() {
        for (const QString &scheme : recordedSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
        delete s_recorder;
        MainWindowFixture::TearDownTestSuite();
    }
    // The file manager's list of calls keeps growing over the suite, so its size at the start
    // marks where this test's reveals begin. Clickable links start switched off, which several
    // expectations about plain clicks rely on.
    void SetUp() override {
        s_recorder->opened.clear();
        m_revealsBefore = s_files->fileManager().shown().size();
        UserDefaultsManagement::setClickableLinks(false);
    }
    void TearDown() override {
        UserDefaultsManagement::setClickableLinks(false);
        MainWindowFixture::TearDown();
    }

    static TextStorage &text() { return *editor().textStorage(); }
    // The cast is unchecked: it holds only while the document's layout is a LayoutManager.
    static LayoutManager &layout() { return *static_cast<LayoutManager *>(text().document()->documentLayout()); }
    static qsizetype indexOf(const QString &part, qsizetype from = 0) { return text().string().indexOf(part, from); }

    // Shows a note with the editor focused and the caret at 0, ready for clicks. A failing ASSERT
    // in here ends this helper but not the calling test.
    static void show(const std::shared_ptr<Note> &note) {
        // A sheet that just closed may have taken the window's activation with it.
        QApplication::setActiveWindow(window().window());
        editor().fill(note, false, false);
        editor().setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() == &editor(); }));
        editor().setSelectedRange(TextRange(0, 0));
        // The glyphs stand where they are drawn once the margins follow the window.
        ASSERT_TRUE(nextTurnsRan());
    }
    // Turns a document position into a viewport point by taking off the scroll offsets: y = 500
    // with the vertical bar at 120 becomes 380.
    static QPoint onScreen(const QPointF &document) {
        return (document - QPointF(editor().horizontalScrollBar()->value(), editor().verticalScrollBar()->value()))
            .toPoint();
    }
    // The middle of the character's glyph.
    static QPoint glyph(qsizetype index) { return onScreen(layout().boundingRect(TextRange(index, 1)).center()); }
    // Modifiers travel with the event itself, so no key has to be held down. The point is in
    // viewport coordinates, as onScreen and glyph return them.
    static void click(const QPoint &point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(editor().viewport(), Qt::LeftButton, modifiers, point);
        // What the click queued for itself has run.
        ASSERT_TRUE(nextTurnsRan());
    }
    // What this test had the file manager show.
    QStringList revealed() const {
        QStringList all;
        for (const QStringList &call : s_files->fileManager().shown().mid(m_revealsBefore))
            all += call;
        return all;
    }
    qsizetype m_revealsBefore = 0;

    // Borrowed from RunSessionBus and not deleted here, unlike the recorder below, which the suite
    // creates and deletes.
    static inline SessionFileManager *s_files = nullptr;
    static inline UrlRecorder *s_recorder = nullptr;
};

} // namespace

TEST_F(EditTextViewMouseTest, ALockedNoteKeepsItsPlaceholderAndTheCaret) {
    auto note = EditorTestSupport::noteWith(QStringLiteral("Secret.md"), "hidden words\n");
    // The container type alone makes the editor treat the note as locked; the file itself holds
    // plain text.
    note->setContainer(NoteContainer::encryptedTextPack);
    // Filled directly, because show() would wait for the editor to take the focus and would set
    // the caret itself.
    editor().fill(note, false, false);
    ASSERT_TRUE(nextTurnsRan());
    const TextRange before = editor().selectedRange();
    click(QPoint(60, 20));
    EXPECT_EQ(editor().selectedRange(), before);
    ASSERT_TRUE(editor().editorViewController && editor().editorViewController->nonSelectedLabel());
    EXPECT_TRUE(editor().editorViewController->nonSelectedLabel()->isVisible());
    // The click asks for the note's password.
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    // The prompt is modal and would block the input of whatever runs next, so it is turned down
    // before the test ends.
    if (auto *prompt = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        prompt->reject();
    // Offscreen, a closed sheet leaves no window active.
    QWidget *window = editor().window();
    window->activateWindow();
    ASSERT_TRUE(waitUntil([window] { return QApplication::activeWindow() == window; }));
}

TEST_F(EditTextViewMouseTest, ACopyButtonCopiesAndASecretLeavesTheClipboardLater) {
    show(EditorTestSupport::noteWith(QStringLiteral("Accounts.md"), "login: alice\npassword: hunter2\n"));
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> clears;
    // Takes the place of the timer: the delay and the action are stored, so the test can check the
    // 30 seconds and run the clearing at once instead of waiting.
    editor().setSecretClearScheduler([&](std::chrono::milliseconds delay, std::function<void()> clear) {
        clears.emplace_back(delay, std::move(clear));
    });
    const qsizetype alice = indexOf(QStringLiteral("alice"));
    const qsizetype hunter = indexOf(QStringLiteral("hunter2"));
    // A selection away from both buttons, to show that clicking a button leaves it untouched.
    editor().setSelectedRange(TextRange(1, 2));
    QClipboard *clipboard = QGuiApplication::clipboard();

    click(onScreen(layout().copyButtonRect(TextRange(alice, 5))->center()));
    EXPECT_EQ(clipboard->text(), QStringLiteral("alice"));
    // The hint asks clipboard managers to keep a value out of their history, so it belongs on the
    // password but not on the login.
    EXPECT_FALSE(clipboard->mimeData()->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
    EXPECT_EQ(editor().selectedRange(), TextRange(1, 2)) << "the click does not move the selection";
    EXPECT_EQ(layout().copiedLocation(), alice);
    EXPECT_TRUE(clears.empty()) << "only secrets are cleared";

    click(onScreen(layout().copyButtonRect(TextRange(hunter, 7))->center()));
    EXPECT_EQ(clipboard->text(), QStringLiteral("hunter2"));
    EXPECT_EQ(clipboard->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].first, std::chrono::milliseconds(30000));
    // Runs the stored action as if the delay had passed; the clipboard still holds the secret, so
    // it is emptied.
    clears[0].second();
    EXPECT_TRUE(clipboard->text().isEmpty());

    // Something copied in between stays.
    click(onScreen(layout().copyButtonRect(TextRange(hunter, 7))->center()));
    clipboard->setText(QStringLiteral("newer"));
    ASSERT_EQ(clears.size(), 2u);
    // This copy scheduled a clearing of its own, but the clipboard has changed since, so running
    // it must not touch the newer text.
    clears[1].second();
    EXPECT_EQ(clipboard->text(), QStringLiteral("newer"));
    // The scheduler holds a reference to the local vector, so it must be dropped before this test
    // returns.
    editor().setSecretClearScheduler(nullptr);
}

TEST_F(EditTextViewMouseTest, ACheckboxClickTicksOnlyItsOwnTaskAndGivesTheFocusUp) {
    auto note = EditorTestSupport::noteWith(QStringLiteral("Tasks.md"), "- [ ] milk\n- [ ] eggs\n");
    show(note);
    // The box is one character followed by a space, so it stands two places before the word.
    const qsizetype second = indexOf(QStringLiteral("eggs")) - 2;
    ASSERT_TRUE(text().attributedString().attribute(Key::todo, second).isValid());
    editor().setSelectedRange(TextRange(4, 2));

    // Text after the marker is text.
    click(glyph(indexOf(QStringLiteral("eggs")) + 2));
    EXPECT_EQ(text().attributedString().attribute(Key::todo, second).toInt(), 0);
    EXPECT_EQ(text().attributedString().attribute(Key::todo, 0).toInt(), 0);

    // The click on the text moved the caret, so selection and focus are set again before the box
    // is clicked; otherwise the checks below would prove nothing.
    editor().setSelectedRange(TextRange(4, 2));
    editor().setFocus(Qt::OtherFocusReason);
    click(glyph(second));
    EXPECT_EQ(text().attributedString().attribute(Key::todo, second).toInt(), 1);
    EXPECT_EQ(text().attributedString().attribute(Key::todo, 0).toInt(), 0) << "the first task stays open";
    EXPECT_EQ(text().attributedString().attribute(Key::strikethrough, indexOf(QStringLiteral("eggs"))).toInt(), 1);
    EXPECT_EQ(editor().selectedRange(), TextRange(4, 2));
    EXPECT_NE(QApplication::focusWidget(), &editor());
    // The tick is saved in the background; without this wait the file could still hold the old
    // source.
    note->waitForPendingWrite();
    QFile file(note->url().toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("- [ ] milk\n- [x] eggs\n"));
}

TEST_F(EditTextViewMouseTest, LinksFollowTheirRules) {
    const auto folder = EditorTestSupport::folder();
    const QString base = folder->url.toLocalFile();
    NoteTestSupport::writeFile(base + QStringLiteral("/files/report.pdf"), "%PDF-1.4\n");
    auto note = EditorTestSupport::noteWith(
        folder, QStringLiteral("Links.md"),
        "# section one\n"
        "[web](https://example.com/page) and more words\n"
        "[mail](someone@example.com)\n"
        "[anchor](#section-one)\n"
        "[missing](#section-two)\n"
        "[report](./files/report.pdf)\n"
        "[desk](~/Desktop/a.txt)\n"
        "[script](javascript:alert(1))\n"
        "[share](smb://host/share)\n");
    show(note);
    // The search starts after the heading line, and the added 1 lands on the label's second
    // character, well inside the link and not at its edge.
    const auto linkAt = [](const QString &label) { return indexOf(label, indexOf(QStringLiteral("\n"))) + 1; };
    const QUrl web(QStringLiteral("https://example.com/page"));

    // clickable is the user setting in force during the click. opened is the exact list expected
    // in the recorder, and caretInLink says whether the caret must land at the clicked character.
    struct Case {
        const char *name;
        QString label;
        Qt::KeyboardModifiers modifiers;
        bool clickable;
        QList<QUrl> opened;
        bool caretInLink;
    };
    // The two refused schemes are tried with both ctrl and the setting on, the combination most
    // willing to open a link, and the click then just places the caret.
    const std::vector<Case> cases{
        {"a plain click places the caret", QStringLiteral("web"), Qt::NoModifier, false, {}, true},
        {"ctrl-click opens", QStringLiteral("web"), Qt::ControlModifier, false, {web}, false},
        {"shift-click opens", QStringLiteral("web"), Qt::ShiftModifier, false, {web}, false},
        {"clickable links open", QStringLiteral("web"), Qt::NoModifier, true, {web}, false},
        {"an e-mail address writes a mail", QStringLiteral("mail"), Qt::NoModifier, false,
         {QUrl(QStringLiteral("mailto:someone@example.com"))}, false},
        {"javascript opens nothing", QStringLiteral("script"), Qt::ControlModifier, true, {}, true},
        {"smb opens nothing", QStringLiteral("share"), Qt::ControlModifier, true, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s_recorder->opened.clear();
        UserDefaultsManagement::setClickableLinks(c.clickable);
        // Back to 0, so a caret left in the link by the case before cannot satisfy the next one.
        editor().setSelectedRange(TextRange(0, 0));
        const qsizetype at = linkAt(c.label);
        click(glyph(at), c.modifiers);
        EXPECT_EQ(s_recorder->opened, c.opened);
        if (c.caretInLink) {
            EXPECT_EQ(editor().selectedRange(), TextRange(at, 0));
        }
    }
    UserDefaultsManagement::setClickableLinks(false);

    click(glyph(linkAt(QStringLiteral("anchor"))));
    // The anchor's hyphen matches the space in the heading, and the jump selects the whole heading
    // line, 13 characters with its marker.
    EXPECT_EQ(editor().selectedRange(), TextRange(0, QStringLiteral("# section one").length()));
    // Clears the heading's selection first; otherwise the check after the missing anchor would see
    // the result of the previous jump.
    editor().setSelectedRange(TextRange(3, 0));
    click(glyph(linkAt(QStringLiteral("missing"))));
    EXPECT_NE(editor().selectedRange(), TextRange(0, QStringLiteral("# section one").length()));

    click(glyph(linkAt(QStringLiteral("report"))));
    click(glyph(linkAt(QStringLiteral("desk"))));
    // Everything above holds without a bus; only the reveals below need it.
    if (!s_files->isRunning())
        GTEST_SKIP() << "no private session bus for the file manager stand-in";
    ASSERT_TRUE(waitUntil([&] { return revealed().size() >= 2; }));
    // A relative target is resolved against the note's folder, and the tilde in the next one
    // against the home folder.
    EXPECT_TRUE(revealed().contains(QUrl::fromLocalFile(base + QStringLiteral("/files/report.pdf")).toString()));
    EXPECT_TRUE(revealed().contains(QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/Desktop/a.txt")).toString()));
    EXPECT_TRUE(s_recorder->opened.isEmpty()) << "files are revealed, never opened";
}

TEST_F(EditTextViewMouseTest, DraggingFromALinkSelectsAndAClickFollowsIt) {
    show(EditorTestSupport::noteWith(QStringLiteral("Drag.md"), "Start [web](https://example.com/page) end of line\n"));
    UserDefaultsManagement::setClickableLinks(true);
    const qsizetype from = indexOf(QStringLiteral("web"));
    const qsizetype to = indexOf(QStringLiteral("end")) + 2;
    // Two pixels left of the first letter's middle, so the press counts as before that letter. The
    // release is three pixels right of the last letter's middle and counts as after it, which is
    // why the selection ends at to + 1.
    const QPoint press = glyph(from) - QPoint(2, 0);
    QTest::mousePress(editor().viewport(), Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(editor().viewport(), press + QPoint(10, 0));
    QTest::mouseMove(editor().viewport(), glyph(to) + QPoint(3, 0));
    QTest::mouseRelease(editor().viewport(), Qt::LeftButton, Qt::NoModifier, glyph(to) + QPoint(3, 0));
    ASSERT_TRUE(nextTurnsRan());
    EXPECT_EQ(editor().selectedRange().location, from);
    EXPECT_EQ(editor().selectedRange().upperBound(), to + 1);
    // Clickable links are on, so only the movement between press and release keeps this from
    // opening the link.
    EXPECT_TRUE(s_recorder->opened.isEmpty());

    click(glyph(from + 1));
    EXPECT_EQ(s_recorder->opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/page"))});
}

TEST_F(EditTextViewMouseTest, AttachmentsOpenRevealAndTakeANewTitle) {
    const auto folder = EditorTestSupport::folder();
    const QString base = folder->url.toLocalFile();
    QDir().mkpath(base + QStringLiteral("/i"));
    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(base + QStringLiteral("/i/pic.png")));
    NoteTestSupport::writeFile(base + QStringLiteral("/files/report.pdf"), "%PDF-1.4\n");
    auto note = EditorTestSupport::noteWith(folder, QStringLiteral("Files.md"),
                                            "![old](i/pic.png)\n\n![](files/report.pdf)\n");
    show(note);
    // Both attachments appear as replacement characters, in source order: the picture first, then
    // the PDF.
    const qsizetype image = indexOf(QString(QChar::ObjectReplacementCharacter));
    const qsizetype file = indexOf(QString(QChar::ObjectReplacementCharacter), image + 1);
    ASSERT_GE(image, 0);
    ASSERT_GT(file, image);
    // The picture is 60 pixels high. Until its glyph has grown beyond 40, the layout may still
    // change and a computed point could miss it.
    ASSERT_TRUE(waitUntil([&] { return layout().boundingRect(TextRange(image, 1)).height() > 40; }));

    click(glyph(image));
    EXPECT_EQ(s_recorder->opened, QList<QUrl>{QUrl::fromLocalFile(base + QStringLiteral("/i/pic.png"))});
    s_recorder->opened.clear();
    click(glyph(file));
    EXPECT_TRUE(s_recorder->opened.isEmpty());
    // Without a bus only this check is left out; the rest of the test does not depend on reveals.
    if (s_files->isRunning()) {
        EXPECT_TRUE(waitUntil([&] {
            return revealed().contains(QUrl::fromLocalFile(base + QStringLiteral("/files/report.pdf")).toString());
        }));
    }

    // No attachment action after a drag that starts on one.
    const QPoint start = glyph(image);
    QTest::mousePress(editor().viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(editor().viewport(), start + QPoint(0, 40));
    QTest::mouseRelease(editor().viewport(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, 40));
    ASSERT_TRUE(nextTurnsRan());
    EXPECT_TRUE(s_recorder->opened.isEmpty());

    EditorViewController *controller = editor().editorViewController;
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. On a timeout
    // the result is null, so callers check it before use.
    const auto titleDialog = [&] {
        click(glyph(image), Qt::ControlModifier);
        EXPECT_TRUE(waitUntil([&] { return controller->currentAlert() != nullptr; }));
        return controller->currentAlert();
    };
    QDialog *cancelled = titleDialog();
    ASSERT_NE(cancelled, nullptr);
    EXPECT_EQ(cancelled->findChild<QLineEdit *>()->text(), QStringLiteral("old"));
    EXPECT_EQ(cancelled->findChild<QLineEdit *>()->placeholderText(), QStringLiteral("All Hail the Crimson King"));
    cancelled->reject();
    // The controller has to let go of the first dialog, or the next wait could return at once with
    // the old one.
    EXPECT_TRUE(waitUntil([&] { return controller->currentAlert() == nullptr; }));
    const auto onDisk = [&] {
        QFile saved(note->url().toLocalFile());
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    };
    EXPECT_EQ(onDisk(), QByteArray("![old](i/pic.png)\n\n![](files/report.pdf)\n"));

    QDialog *accepted = titleDialog();
    ASSERT_NE(accepted, nullptr);
    EditorTestSupport::shoot(*accepted, QStringLiteral("image-title"));
    accepted->findChild<QLineEdit *>()->setText(QStringLiteral("Sunset"));
    accepted->accept();
    EXPECT_TRUE(waitUntil([&] { return controller->currentAlert() == nullptr; }));
    // Read without polling: the new title must be on disk by the time the dialog is gone.
    EXPECT_EQ(onDisk(), QByteArray("![Sunset](i/pic.png)\n\n![](files/report.pdf)\n"));
    EXPECT_TRUE(s_recorder->opened.isEmpty());
}

TEST_F(EditTextViewMouseTest, ThePointerShowsWhatAClickDoes) {
    show(EditorTestSupport::noteWith(QStringLiteral("Pointer.md"),
                                     "login: alice\n- [ ] task\nA #tag here\n[web](https://example.com/) words\n"));
    const auto shapeAt = [](const QPoint &point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // A shape the editor does not use for text or links is set first, so a leftover cursor
        // cannot pass for an answer. Where the wait cursor is still there afterwards, as below the
        // text, the editor left the shape alone.
        editor().viewport()->setCursor(Qt::WaitCursor);
        // Built by hand and sent directly, so the handler has run before the shape is read and the
        // real pointer plays no part.
        QMouseEvent move(QEvent::MouseMove, QPointF(point), editor().viewport()->mapToGlobal(QPointF(point)),
                         Qt::NoButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(editor().viewport(), &move);
        return editor().viewport()->cursor().shape();
    };
    const qsizetype alice = indexOf(QStringLiteral("alice"));
    const qsizetype web = indexOf(QStringLiteral("web"));
    struct Case {
        const char *name;
        QPoint point;
        Qt::KeyboardModifiers modifiers;
        Qt::CursorShape shape;
    };
    const std::vector<Case> cases{
        {"copy button", onScreen(layout().copyButtonRect(TextRange(alice, 5))->center()), Qt::NoModifier,
         Qt::PointingHandCursor},
        {"checkbox", glyph(indexOf(QStringLiteral("task")) - 2), Qt::NoModifier, Qt::PointingHandCursor},
        {"tag", glyph(indexOf(QStringLiteral("#tag")) + 1), Qt::NoModifier, Qt::PointingHandCursor},
        {"web link", glyph(web), Qt::NoModifier, Qt::IBeamCursor},
        {"web link with ctrl", glyph(web), Qt::ControlModifier, Qt::PointingHandCursor},
        {"web link with shift", glyph(web), Qt::ShiftModifier, Qt::PointingHandCursor},
        {"plain text", glyph(indexOf(QStringLiteral("words"))), Qt::NoModifier, Qt::IBeamCursor},
        {"below the text", QPoint(200, editor().viewport()->height() - 5), Qt::NoModifier, Qt::WaitCursor},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shapeAt(c.point, c.modifiers), c.shape) << c.name;

    // With no note in the editor there is no text to point at, and the arrow replaces the text
    // cursor.
    editor().clear();
    ASSERT_TRUE(nextTurnsRan());
    EXPECT_EQ(shapeAt(QPoint(100, 100)), Qt::ArrowCursor) << "the placeholder";
}

TEST_F(EditTextViewMouseTest, AStaleAttachmentIndexReadsNothing) {
    show(EditorTestSupport::noteWith(QStringLiteral("Short.md"), "ab\n"));
    // The text has three characters, so 3 is the first index past the end; -1 and 1000 stand for a
    // failed search and an index from a longer note.
    for (const qsizetype index : {qsizetype(-1), qsizetype(3), qsizetype(1000)}) {
        EXPECT_FALSE(editor().getAttachment(index)) << index;
        EXPECT_FALSE(editor().isTodo(index)) << index;
    }
}

#include "EditTextViewMouseTest.moc"
