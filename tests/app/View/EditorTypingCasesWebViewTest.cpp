// What a person meets in the first minutes of typing, one case each, over the real main window on
// an X server (the preview's find bar needs a real web view): a tag list that closes when the tag
// ends and never eats a Return, a heading split in two, the caret's blink, the code font on a
// machine without the configured family, zoom in every window, find bars that select the text
// they open with, and a welcome note that tells the truth about titles.
#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowWidgets.h"
#include "app/NoteViewController.h"
#include "app/Preferences/PreferencesUserInterfaceViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/EditorFindBar.h"
#include "app/View/EditorScrollView.h"
#include "app/View/LayoutManager.h"
#include "app/View/MPreviewContainerView.h"
#include "app/View/MPreviewFindPanel.h"
#include "app/View/MPreviewView.h"
#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/Preferences/PrefsTestSupport.h"
#include "tests/app/SelectionLibrary.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QTest>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <functional>

namespace Key = AttributedStringKey;
using AppTestSupport::waitUntil;

namespace {

class TypingCases;

struct Case {
    const char *name;
    std::function<void(TypingCases &)> run;
};

void PrintTo(const Case &c, std::ostream *out) {
    *out << c.name;
}

// The regions the editor's text area was painted in.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget *watched) : m_watched(watched) { watched->installEventFilter(this); }
    ~PaintLog() override {
        if (m_watched)
            m_watched->removeEventFilter(this);
    }
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_watched && event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        return false;
    }

private:
    QPointer<QWidget> m_watched;
};

// The window's picture under the build folder, for a look.
void shoot(QWidget &window, const char *name) {
    const QString folder = QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(window.grab().save(folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png")));
}

// The rows of a picture that hold dark pixels: how tall its text is drawn.
int inkHeight(const QImage &image) {
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

class TypingCases : public ::testing::TestWithParam<Case> {
public:
    static void SetUpTestSuite() {
        UserDefaultsManagement::setShowWelcome(false);
        SelectionLibrary::writeNotes({
            {"/Cases/Tagged.md", "# Tagged\n\nWith #ideas and #work.\n"},
            {"/Cases/Scratch.md", "Scratch\n"},
            {"/Cases/Window.md", "# Window\n\nA note in its own window.\n"},
        });
        s_window = SelectionLibrary::start().release();
        s_window->window()->resize(1000, 700);
        QApplication::setActiveWindow(s_window->window());
        ASSERT_TRUE(waitUntil([] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).sidebarView()->getAllTags().contains(QStringLiteral("ideas")); }));
    }
    static void TearDownTestSuite() {
        delete s_window;
        s_window = nullptr;
    }
    void SetUp() override {
        UserDefaultsManagement::setInlineTags(true);
        UserDataService::instance().setFindString(QString());
    }
    void TearDown() override {
        // What a case left queued (a new note's selection, a closed window's focus) lands now,
        // not in the next case.
        EXPECT_TRUE(AppTestSupport::nextTurnsRan());
        if (QCompleter *completer = editor().completer())
            completer->popup()->hide();
        editor().performTextFinderAction(11);
        editor().clear();
    }

    static ViewController &controller() { return *s_window->viewController(); }
    static EditTextView &editor() { return *AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor(); }
    static TextStorage &text() { return *editor().textStorage(); }
    static QString string() { return text().string(); }

    // Shows a note of the library with this text, the caret at its end and the focus in the editor.
    static std::shared_ptr<Note> show(const char *relative, const QString &content) {
        const std::shared_ptr<Note> note = SelectionLibrary::note(relative);
        EXPECT_TRUE(note) << relative;
        if (!note)
            return nullptr;
        // The window the keys go to, as the X server sees it too: a window a case closed may
        // have taken the input focus along.
        s_window->window()->activateWindow();
        QApplication::setActiveWindow(s_window->window());
        EXPECT_TRUE(QTest::qWaitForWindowActive(s_window->window()->windowHandle()));
        editor().fill(note, false, false);
        editor().setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(waitUntil([] { return QApplication::focusWidget() == &editor(); }));
        editor().insertText(AttributedString(content), TextRange(0, text().length()));
        editor().setSelectedRange(TextRange(text().length(), 0));
        return note;
    }
    static QAbstractItemView *popup() {
        QCompleter *completer = editor().completer();
        return completer && completer->popup()->isVisible() ? completer->popup() : nullptr;
    }
    // Keys as a person types them: to the list while it is open, else to the editor.
    static void typeKeys(const QString &keys) {
        for (const QChar key : keys) {
            QWidget *target = popup() ? static_cast<QWidget *>(popup()) : &editor();
            if (key == u'\n')
                QTest::keyClick(target, Qt::Key_Return);
            else
                QTest::keyClicks(target, QString(key));
            // The list opens after the key that asks for it, as it does between keys.
            QCoreApplication::processEvents();
        }
    }
    // A menu key as a person presses it where the typing goes: the menu validates it first.
    static void press(QKeyCombination key) { QTest::keyClick(&editor(), key.key(), key.keyboardModifiers()); }
    static QFont fontAt(qsizetype at) { return text().attributedString().attribute(Key::font, at).value<QFont>(); }
    static void trigger(const char *item) {
        QAction *action = s_window->window()->menuBar()->findChild<QAction *>(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    static inline MainWindowController *s_window = nullptr;
};

void tagListClosesWhenTheTagEnds(TypingCases &) {
    TypingCases::show("/Cases/Scratch.md", QString());
    TypingCases::typeKeys(QStringLiteral("#"));
    ASSERT_TRUE(waitUntil([] { return TypingCases::popup() != nullptr; }, 3000)) << "a hash at a line start offers the tags";
    TypingCases::typeKeys(QStringLiteral(" Weekend plans\nSome text"));
    EXPECT_EQ(TypingCases::popup(), nullptr);
    EXPECT_EQ(TypingCases::string(), QStringLiteral("# Weekend plans\nSome text"));

    // Nor does one whose tag is typed out already: Return ends the line.
    TypingCases::show("/Cases/Scratch.md", QStringLiteral("Plan "));
    TypingCases::typeKeys(QStringLiteral("#idea"));
    ASSERT_TRUE(waitUntil([] { return TypingCases::popup() != nullptr; }, 3000));
    TypingCases::typeKeys(QStringLiteral("s\nNext"));
    EXPECT_EQ(TypingCases::string(), QStringLiteral("Plan #ideas\nNext"));

    // A list left open where nothing is completed any more takes no Return.
    TypingCases::show("/Cases/Scratch.md", QStringLiteral("Plan "));
    TypingCases::typeKeys(QStringLiteral("#wo"));
    ASSERT_TRUE(waitUntil([] { return TypingCases::popup() != nullptr; }, 3000));
    TypingCases::editor().setSelectedRange(TextRange(0, 0));
    QTest::keyClick(TypingCases::popup(), Qt::Key_Return);
    EXPECT_EQ(TypingCases::string(), QStringLiteral("\nPlan #wo"));
    EXPECT_EQ(TypingCases::popup(), nullptr);
}

void headingSplitStylesBothParagraphs(TypingCases &) {
    TypingCases::show("/Cases/Scratch.md", QStringLiteral("## Packing list- tent"));
    const qsizetype split = TypingCases::string().indexOf(QStringLiteral("- tent"));
    TypingCases::editor().setSelectedRange(TextRange(split, 0));
    QTest::keyClick(&TypingCases::editor(), Qt::Key_Return);
    const QString now = TypingCases::string();
    ASSERT_EQ(now, QStringLiteral("## Packing list\n- tent"));
    const QFont note = UserDefaultsManagement::noteFont();
    EXPECT_GT(TypingCases::fontAt(now.indexOf(QStringLiteral("Packing"))).pointSizeF(), note.pointSizeF());
    const QFont item = TypingCases::fontAt(now.indexOf(QStringLiteral("tent")));
    EXPECT_EQ(item.pointSizeF(), note.pointSizeF());
    EXPECT_FALSE(item.bold());
    EXPECT_EQ(TypingCases::text().attributedString().attribute(Key::foregroundColor, now.indexOf(u'-')).value<QColor>(),
              NotesTextProcessor::syntaxColor());
    shoot(*TypingCases::s_window->window(), "typing-heading-split");
}

void caretBlinkRepaintsTheCaretDrawn(TypingCases &) {
    TypingCases::show("/Cases/Scratch.md", QStringLiteral("# A heading\n\nA line of text"));
    EditTextView &editor = TypingCases::editor();
    LayoutManager *layout = editor.layoutManager();
    ASSERT_NE(layout, nullptr);
    AppTestSupport::nextTurnsRan();
    PaintLog log(editor.viewport());
    const QPoint scrolled(editor.horizontalScrollBar()->value(), editor.verticalScrollBar()->value());
    const QRect caret = layout->caretRect(editor.textCursor().position()).toAlignedRect().translated(-scrolled);
    ASSERT_FALSE(caret.isEmpty());

    // The blink turns the caret off and on, each time repainting where it is drawn.
    ASSERT_TRUE(waitUntil([&] { return log.regions.size() >= 2; }, 5000)) << "the caret never blinked";
    for (const QRegion &region : std::as_const(log.regions))
        EXPECT_TRUE(QRegion(caret).subtracted(region).isEmpty())
            << "a blink repainted " << region.intersected(caret).boundingRect().height() << " of the " << caret.height()
            << " pixel rows the caret is drawn over";
}

void codeFontFallsBackToTheFixedWidthFont(TypingCases &) {
    const QString family = UserDefaultsManagement::codeFontName();
    const int size = UserDefaultsManagement::codeFontSize();
    UserDefaultsManagement::setCodeFontName(QStringLiteral("No Such Code Family 5e2"));
    UserDefaultsManagement::setCodeFontSize(14);
    AppTestSupport::hostOf<MainWindowHost>(TypingCases::controller()).reloadFonts();
    TypingCases::show("/Cases/Scratch.md", QStringLiteral("Text\n\n```python\nvalue = 1\n```\n"));
    const QFont code = TypingCases::fontAt(TypingCases::string().indexOf(QStringLiteral("value")));
    EXPECT_EQ(code.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    // Drawn fixed-width, whatever family the machine gives for the desktop's fixed font.
    const QFontMetricsF metrics(code);
    EXPECT_EQ(metrics.horizontalAdvance(u'i'), metrics.horizontalAdvance(u'W')) << QFontInfo(code).family().toStdString();
    EXPECT_EQ(code.pointSize(), 14);

    TypingCases::press(Qt::CTRL | Qt::Key_Plus);
    EXPECT_EQ(UserDefaultsManagement::codeFontName(), QStringLiteral("No Such Code Family 5e2"));
    EXPECT_EQ(UserDefaultsManagement::codeFontSize(), 15);
    TypingCases::press(Qt::CTRL | Qt::Key_0);
    UserDefaultsManagement::setCodeFontName(family);
    UserDefaultsManagement::setCodeFontSize(size);
    AppTestSupport::hostOf<MainWindowHost>(TypingCases::controller()).reloadFonts();
}

void zoomChangesEveryOpenEditorAtOnce(TypingCases &) {
    // A heading on top, drawn big enough that one point more shows in its height.
    TypingCases::show("/Cases/Scratch.md", QStringLiteral("# Zoom\n\nWords to zoom"));
    AppTestSupport::hostOf<EditorViewController>(TypingCases::controller()).openInNewWindow(SelectionLibrary::note("/Cases/Window.md"), std::nullopt, false);
    ASSERT_FALSE(AppDelegate::noteWindows.isEmpty());
    EditorViewController *window = AppDelegate::noteWindows.first();
    ASSERT_TRUE(window && window->editorView());
    EditTextView &other = *window->editorView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->view()->window()));
    const auto drawnHeight = [](EditTextView &view) {
        return inkHeight(view.viewport()->grab(QRect(0, 0, view.viewport()->width(), 60)).toImage());
    };
    const qreal size = UserDefaultsManagement::noteFont().pointSizeF();
    const int mainBefore = drawnHeight(TypingCases::editor());
    const int otherBefore = drawnHeight(other);

    // Back to the main window, as a person clicks it: the keys go where the input focus is.
    TypingCases::s_window->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(TypingCases::s_window->window()->windowHandle()));
    TypingCases::editor().setFocus(Qt::OtherFocusReason);
    TypingCases::press(Qt::CTRL | Qt::Key_Plus);
    EXPECT_EQ(UserDefaultsManagement::noteFont().pointSizeF(), size + 1);
    for (EditTextView *view : {&TypingCases::editor(), &other}) {
        const AttributedString &shown = view->textStorage()->attributedString();
        const qsizetype plain = shown.string().lastIndexOf(u' ') + 1;
        EXPECT_EQ(shown.attribute(Key::font, plain).value<QFont>().pointSizeF(), size + 1) << shown.string().toStdString();
    }
    // Drawn bigger once the editors have laid their text out again.
    EXPECT_TRUE(waitUntil([&] { return drawnHeight(TypingCases::editor()) > mainBefore; })) << mainBefore;
    EXPECT_TRUE(waitUntil([&] { return drawnHeight(other) > otherBefore; })) << otherBefore;
    shoot(*TypingCases::s_window->window(), "typing-zoomed-main");
    shoot(*window->view()->window(), "typing-zoomed-note-window");

    TypingCases::press(Qt::CTRL | Qt::Key_0);
    EXPECT_EQ(UserDefaultsManagement::noteFont().pointSizeF(), UserDefaultsManagement::DefaultFontSize);
    window->view()->window()->close();
    EXPECT_TRUE(waitUntil([] { return AppDelegate::noteWindows.isEmpty(); }, 5000));
}

void findBarsSelectTheTextTheyOpenWith(TypingCases &) {
    UserDataService::instance().setFindString(QStringLiteral("apple"));
    TypingCases::show("/Cases/Scratch.md", QStringLiteral("An apple a day"));
    QTest::keyClick(&TypingCases::editor(), Qt::Key_F, Qt::ControlModifier);
    auto *frame = qobject_cast<EditorScrollView *>(TypingCases::editor().parentWidget());
    ASSERT_NE(frame, nullptr);
    QLineEdit *field = frame->findBar()->searchField;
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }, 3000));
    EXPECT_EQ(field->selectedText(), QStringLiteral("apple"));
    QTest::keyClicks(field, QStringLiteral("day"));
    EXPECT_EQ(field->text(), QStringLiteral("day"));

    // The preview's own bar, opened the same way over the note's page.
    TypingCases::editor().performTextFinderAction(11);
    AppTestSupport::hostOf<EditorViewController>(TypingCases::controller()).togglePreview(nullptr);
    const auto page = [] { return qobject_cast<MPreviewContainerView *>(TypingCases::editor().markdownView.data()); };
    // Once the page is in: the bar is opened over a page the user sees.
    ASSERT_TRUE(waitUntil([&] { return page() && page()->webView && !page()->previewView().page()->isLoading(); }, 20000));
    // The window the page joined is the one the keys go to.
    TypingCases::s_window->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(TypingCases::s_window->window()));
    UserDataService::instance().setFindString(QStringLiteral("apple"));
    TypingCases::trigger("findMenu.find");
    QLineEdit *search = page()->findPanel->searchField;
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == search; }, 5000));
    EXPECT_EQ(search->selectedText(), QStringLiteral("apple"));
    QTest::keyClicks(search, QStringLiteral("day"));
    EXPECT_EQ(search->text(), QStringLiteral("day"));
    AppTestSupport::hostOf<EditorViewController>(TypingCases::controller()).togglePreview(nullptr);
}

void welcomeNoteTellsHowNotesAreNamed(TypingCases &) {
    QFile welcome(QStringLiteral(":/Welcome.bundle/1. Introduction.textbundle/text.markdown"));
    ASSERT_TRUE(welcome.open(QIODevice::ReadOnly));
    const QString words = QString::fromUtf8(welcome.readAll());
    // The setting it names is the one the settings window shows, and it is off.
    auto prefs = PrefsTestSupport::openSettings(PrefsViewController::userInterfaceTab);
    auto *pane = PrefsTestSupport::paneOf<PreferencesUserInterfaceViewController>(*prefs, PrefsViewController::userInterfaceTab);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(words.contains(u'"' + pane->firstLineAsTitle->text() + u'"')) << words.toStdString();
    EXPECT_FALSE(pane->firstLineAsTitle->isChecked());
    prefs.reset();
    // With it off a new note keeps the name it was given, whatever its first line says.
    EXPECT_FALSE(words.contains(QStringLiteral("first line becomes")));
    const std::shared_ptr<Note> made = AppTestSupport::hostOf<EditorViewController>(TypingCases::controller()).createNote(QString(), QStringLiteral("Shopping\nmilk"));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->title(), QStringLiteral("Shopping"));
    // Deleted for good once the user confirms.
    AppTestSupport::hostOf<MainWindowHost>(TypingCases::controller()).removeNotes({made}, true);
    QMessageBox *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        confirm = TypingCases::s_window->window()->findChild<QMessageBox *>(QStringLiteral("removeForeverAlert"));
        return confirm && confirm->isVisible();
    }));
    confirm->defaultButton()->click();
    EXPECT_TRUE(waitUntil([] { return !TypingCases::s_window->window()->findChild<QMessageBox *>(QStringLiteral("removeForeverAlert")); }));
}

const Case cases[] = {
    {"TagListClosesWhenTheTagEnds", tagListClosesWhenTheTagEnds},
    {"HeadingSplitStylesBothParagraphs", headingSplitStylesBothParagraphs},
    {"CaretBlinkRepaintsTheCaretDrawn", caretBlinkRepaintsTheCaretDrawn},
    {"CodeFontFallsBackToTheFixedWidthFont", codeFontFallsBackToTheFixedWidthFont},
    {"ZoomChangesEveryOpenEditorAtOnce", zoomChangesEveryOpenEditorAtOnce},
    {"FindBarsSelectTheTextTheyOpenWith", findBarsSelectTheTextTheyOpenWith},
    {"WelcomeNoteTellsHowNotesAreNamed", welcomeNoteTellsHowNotesAreNamed},
};

TEST_P(TypingCases, AsAPersonMeetsIt) {
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Editor, TypingCases, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
