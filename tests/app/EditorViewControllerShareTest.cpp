#include "app/EditorViewController.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/NoteListHost.h"
#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/UserDefaultsManagement.h"
#include "platform/MemorySecretStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/PictureFiles.h"
#include "tests/app/MainWindowSuite.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/PublishingServiceStandIn.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using AppTestSupport::waitUntil;

namespace {

const char *const tasksText = "- [x] Milk\n- [ ] Oats\n\n![cat](i/cat.png)\n";

class Sharing : public SecretsWindowSuite {
protected:
    static void SetUpTestSuite() {
        startWithSecrets([](const QString &root) {
            PictureFiles::write(root + QStringLiteral("/i/cat.png"));
            NoteTestSupport::writeFile(root + QStringLiteral("/Tasks.md"), tasksText);
            NoteTestSupport::writeFile(root + QStringLiteral("/Other.md"), "# Other\n\nAnother note.\n");
        });
    }
    // GoogleTest builds a new fixture for each test, and with it a new service, so the address has
    // to be set anew each time.
    void SetUp() override {
        UserDefaultsManagement::setApiPath(service.apiPath());
        UserDefaultsManagement::setWebPath(QStringLiteral("https://pages.example/"));
    }
    void TearDown() override {
        // The window outlives the test, so a menu left open by a failed assertion would still be
        // there for the next one.
        if (QMenu *menu = openMenu())
            menu->close();
    }


    // An unknown name fails the test but does not stop it: the editor keeps what it had and the
    // caller gets a null pointer.
    static std::shared_ptr<Note> show(const char *name) {
        const std::shared_ptr<Note> note = SelectionLibrary::note(name);
        EXPECT_NE(note, nullptr) << name;
        if (note)
            AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->fill(note, false, true);
        return note;
    }

    // Searches the button's children anew on each call, so a menu that exists but is hidden counts
    // as not open.
    static QMenu *openMenu() {
        for (QMenu *menu : AppTestSupport::hostOf<MainWindowWidgets>(controller()).shareMenuButton()->findChildren<QMenu *>())
            if (menu->isVisible())
                return menu;
        return nullptr;
    }

    // The service's answer to a publish, refused so that its handling shows: an alert. Waited
    // for, so that no answer is still on its way when the service goes with the test.
    static inline const ScriptedReply refusal{200, R"({"error":"Refused"})"};
    // An assertion in a helper ends only the helper, so after a timeout the calling test still
    // runs on.
    static void refusalHandled() {
        QMessageBox *shown = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QMessageBox *box : s_window->window()->findChildren<QMessageBox *>()) {
                if (box->isVisible())
                    shown = box;
            }
            return shown != nullptr;
        }, 10000));
        // The reply has status 200, so it is the error field in its body that makes it a refusal
        // and supplies this text.
        EXPECT_EQ(shown->informativeText(), QStringLiteral("Refused"));
        shown->close();
    }

    PublishingServiceStandIn service;
};

} // namespace

TEST_F(Sharing, CopiesWriteTasksAndAttachmentsBackAsMarkdown) {
    const std::shared_ptr<Note> note = show("/Tasks.md");
    // The note holds a checkbox per task and the picture as attachment characters.
    ASSERT_EQ(note->contentString().count(QChar(0xFFFC)), 3);
    // Of the three attachment characters two are checkboxes, which leaves one picture.
    ASSERT_EQ(getImagesAndFiles(note->content()).size(), 1);

    AppTestSupport::hostOf<NoteListHost>(controller()).saveTextAtClipboard();
    // Equal to the file's text to the last character: both task marks and the picture's link are
    // written back from their attachments.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(tasksText));

    AppTestSupport::hostOf<EditorViewController>(controller()).saveHtmlAtClipboard();
    const QString html = QGuiApplication::clipboard()->text();
    // The picture keeps the relative path from the note.
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"i/cat.png\""))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("checked"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Oats</li>"))) << html.toStdString();
    // Source text: pasting shows the tags.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());

    // Without a note nothing is copied.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->clear();
    AppTestSupport::hostOf<NoteListHost>(controller()).saveTextAtClipboard();
    AppTestSupport::hostOf<EditorViewController>(controller()).saveHtmlAtClipboard();
    // The marker would be gone if either command had written anything, even an empty text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(Sharing, TheShareButtonOffersWebAndBothCopiesAndWebPublishes) {
    // Without a note in the editor the button shows nothing.
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor()->clear();
    QTest::mousePress(AppTestSupport::hostOf<MainWindowWidgets>(controller()).shareMenuButton(), Qt::LeftButton);
    QTest::mouseRelease(AppTestSupport::hostOf<MainWindowWidgets>(controller()).shareMenuButton(), Qt::LeftButton);
    // That nothing appears cannot be waited for, so the event loop gets 50 ms in which a menu
    // could still open.
    AppTestSupport::idleFor(50);
    EXPECT_EQ(openMenu(), nullptr);

    show("/Tasks.md");
    QTest::mousePress(AppTestSupport::hostOf<MainWindowWidgets>(controller()).shareMenuButton(), Qt::LeftButton);
    // The press alone has to open the menu; the release is sent only once it is visible.
    ASSERT_TRUE(waitUntil([] { return openMenu() != nullptr; }));
    QTest::mouseRelease(AppTestSupport::hostOf<MainWindowWidgets>(controller()).shareMenuButton(), Qt::LeftButton);
    QMenu *menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (const QAction *action : menu->actions()) {
        titles.append(action->text());
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    }
    // The order counts too: the Web action is taken by its index further down.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Web"), QStringLiteral("Copy Plain Text"), QStringLiteral("Copy HTML")}));
    // It opens under the button.
    const QPoint below = AppTestSupport::hostOf<MainWindowWidgets>(controller()).shareMenuButton()->mapToGlobal(QPoint(0, AppTestSupport::hostOf<MainWindowWidgets>(controller()).shareMenuButton()->height()));
    // The point is the button's lower left corner: for a button 24 high whose top is at 100 on the
    // screen, the menu starts at 124.
    EXPECT_EQ(menu->geometry().topLeft(), below);

    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    QWidget *window = s_window->window();
    QPixmap shot = window->grab();
    {
        // The menu is a window of its own and missing from the main window's picture, so it is
        // painted in at its place.
        QPainter painter(&shot);
        painter.drawPixmap(window->mapFromGlobal(menu->geometry().topLeft()), menu->grab());
    }
    EXPECT_TRUE(shot.save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/share-menu.png")));

    // "Web" publishes the editor's note.
    service.replies = {refusal};
    // Triggering the action directly does not close the menu as a click would.
    menu->actions().at(0)->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return !service.requests.isEmpty(); }, 10000));
    EXPECT_EQ(service.requests.first().target, "/api/?method=create");
    // The upload is named after the note's file, Tasks.md giving Tasks.zip.
    EXPECT_TRUE(service.requests.first().body.contains("filename=\"Tasks.zip\""));
    refusalHandled();
}

// A second editor (a note window's) publishes its own note, not the main editor's.
TEST_F(Sharing, WebFromAnotherEditorPublishesThatEditorsNote) {
    // The main editor holds a different note, so a publish from the wrong editor would show as
    // Tasks.zip.
    show("/Tasks.md");
    EditorViewController other;
    EditTextView view;
    view.initTextStorage();
    other.setEditorView(&view);
    view.fill(SelectionLibrary::note("/Other.md"), false, true);

    QMenu menu;
    // No menu is opened here; the first action from the picker publishes, like the first one under
    // the share button.
    const QList<QAction *> services = other.sharingServicePicker(&menu);
    ASSERT_EQ(services.size(), 3);
    service.replies = {refusal};
    services.first()->trigger();
    ASSERT_TRUE(waitUntil([&] { return !service.requests.isEmpty(); }, 10000));
    EXPECT_TRUE(service.requests.first().body.contains("filename=\"Other.zip\""));
    EXPECT_FALSE(service.requests.first().body.contains("filename=\"Tasks.zip\""));
    refusalHandled();
}
