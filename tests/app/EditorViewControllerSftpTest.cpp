/*
 * Drives publishing and removing a note over SFTP through the real main window, against an SSH
 * server started on this machine for each test. A test shows a note, calls the controller and
 * waits, since the transfer runs on the shared SSH queue and reports back later. Results are read
 * from the note's upload path, the remote folder on disk, the clipboard, the opened addresses and
 * the error alert. The queue outlives a single test, so it has to be drained before the fixture's
 * server goes away.
 */
#include "app/EditorViewController.h"
#include "app/MainWindowController.h"
#include "app/View/EditTextView.h"
#include "app/View/SearchHost.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/OperationQueue.h"
#include "core/UserDefaultsManagement.h"
#include "platform/MemorySecretStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/PictureFiles.h"
#include "tests/app/MainWindowSuite.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/OpenedUrls.h"
#include "tests/support/SshServer.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <sys/stat.h>

using AppTestSupport::waitUntil;

namespace {

// The mask drops the file type and keeps the permission bits, so a regular file's 0100644 becomes
// 0644. A path that cannot be read gives -1, which equals no expected mode.
int mode(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

// Hidden boxes are skipped, so an alert that was closed but not yet deleted is not found again.
QMessageBox *uploadAlert() {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible() && box->objectName() == QStringLiteral("uploadError"))
            return box;
    return nullptr;
}

// The alert's message, the alert closed; empty when none shows within the time.
QString takeAlert(int milliseconds = 15000) {
    // A test that expects no alert waits out the whole time, so it passes a short one.
    if (!waitUntil([] { return uploadAlert() != nullptr; }, milliseconds))
        return {};
    QMessageBox *box = uploadAlert();
    const QString text = box->text();
    EXPECT_EQ(box->informativeText(), QStringLiteral("Upload error"));
    box->close();
    // Without this wait the next call could take the same box for a new failure.
    EXPECT_TRUE(waitUntil([] { return uploadAlert() == nullptr; }));
    return text;
}

class OwnServer : public SecretsWindowSuite {
protected:
    static void SetUpTestSuite() {
        startWithSecrets([](const QString &root) {
            PictureFiles::write(root + QStringLiteral("/i/cat.png"));
            NoteTestSupport::writeFile(root + QStringLiteral("/Über uns.md"), "# Über uns\n\n![cat](i/cat.png)\n");
            // The upper-case scheme checks that a web address is recognised whatever its case and
            // not taken for a local picture.
            NoteTestSupport::writeFile(root + QStringLiteral("/Web only.md"), "# Web\n\n![w](HTTPS://example.test/w.png)\n");
        });
    }

    void SetUp() override {
        const QString key = server.startWithKey(QStringLiteral("user_ed25519"), QString());
        ASSERT_FALSE(key.isEmpty());
        remote = TestEnvironment::makeTempDir(QStringLiteral("www"));
        UserDefaultsManagement::setCustomWebServer(true);
        UserDefaultsManagement::setSftpHost(QStringLiteral("127.0.0.1"));
        UserDefaultsManagement::setSftpPort(server.port());
        UserDefaultsManagement::setSftpUsername(SshServer::userName());
        // The login uses the keys only while the password is empty.
        ASSERT_TRUE(UserDefaultsManagement::setSftpPassword(QString()));
        // Without its final slash, as users type it.
        UserDefaultsManagement::setSftpPath(remote);
        UserDefaultsManagement::setSftpWeb(QStringLiteral("https://example.test/notes"));
        // Both halves of the pair are listed; the upload is refused with an alert when the private
        // one is missing.
        useKeys({key, key + QStringLiteral(".pub")});
    }
    void TearDown() override {
        // The order matters: a finished operation may still have posted work to the main thread,
        // so the queue is emptied first and that work run after it, both while the server and the
        // test's other members exist.
        EditorViewController::sshQueue().waitUntilAllOperationsAreFinished();
        // And what the uploads left for the main thread.
        EXPECT_TRUE(AppTestSupport::queuedWorkRan());
        UserDefaultsManagement::setCustomWebServer(false);
    }

    static void useKeys(const QStringList &paths) {
        QJsonObject keys;
        // The stored JSON object maps each path to itself, so one path /a gives {"/a":"/a"}.
        for (const QString &path : paths)
            keys.insert(path, path);
        UserDefaultsManagement::setSftpAccessData(QJsonDocument(keys).toJson(QJsonDocument::Compact));
    }

    static EditorViewController &controller() { return AppTestSupport::hostOf<EditorViewController>(*s_window->viewController()); }

    static std::shared_ptr<Note> show(const char *name) {
        const std::shared_ptr<Note> note = SelectionLibrary::note(name);
        EXPECT_NE(note, nullptr) << name;
        if (note) {
            // The notes are shared by the whole suite. A path left by an earlier test would end
            // the wait for an upload before it had happened.
            note->setUploadPath(std::nullopt);
            AppTestSupport::hostOf<SearchHost>(*s_window->viewController()).mainEditor()->fill(note, false, true);
        }
        return note;
    }

    SshServer server;
    QString remote;
    OpenedUrls browser{{QStringLiteral("https")}};
};

TEST_F(OwnServer, PublishesIntoTheNotesFolderAndRemovesIt) {
    const std::shared_ptr<Note> note = show("/Über uns.md");
    // Emptied first, so the address found below can only come from this upload.
    QGuiApplication::clipboard()->clear();
    controller().uploadWebNote();
    // The address is copied before anything goes out.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.test/notes/Uber_uns/"));
    ASSERT_TRUE(waitUntil([&] { return note->uploadPath().has_value(); }));
    const QString folder = remote + QStringLiteral("/Uber_uns/");
    // The folder is named after the note: "Über uns" becomes "Uber_uns", and the slash missing
    // from the configured path is put in.
    EXPECT_EQ(*note->uploadPath(), folder);
    for (const QString &name : {QStringLiteral("index.html"), QStringLiteral("Uber_uns.zip"), QStringLiteral("i/cat.png")}) {
        EXPECT_TRUE(QFileInfo(folder + name).size() > 0) << name.toStdString();
        EXPECT_EQ(mode(folder + name), 0644) << name.toStdString();
    }
    // Waited for separately, as the upload path may be set before the browser is asked.
    ASSERT_TRUE(waitUntil([&] { return !browser.urls.isEmpty(); }));
    EXPECT_EQ(browser.urls.first(), QUrl(QStringLiteral("https://example.test/notes/Uber_uns/")));

    // The upload path is stored and comes back on the next load.
    note->setUploadPath(std::nullopt);
    // Clearing the path on the note left the stored one in place, so it can be read back here.
    Storage::shared().restoreUploadPaths();
    EXPECT_EQ(note->uploadPath(), folder);

    controller().removeWebNote();
    ASSERT_TRUE(waitUntil([&] { return !note->uploadPath().has_value(); }));
    // The page, the archive, the pictures and the note's folder itself are all gone.
    EXPECT_TRUE(QDir(remote).isEmpty());
    EXPECT_TRUE(takeAlert(300).isEmpty());
}

TEST_F(OwnServer, AWebOnlyImageMakesNoImagesFolder) {
    const std::shared_ptr<Note> note = show("/Web only.md");
    controller().uploadWebNote();
    // The upload must have succeeded first, or a missing pictures folder would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return note->uploadPath().has_value(); }));
    EXPECT_TRUE(QFileInfo::exists(remote + QStringLiteral("/Web_only/index.html")));
    EXPECT_FALSE(QFileInfo::exists(remote + QStringLiteral("/Web_only/i")));
}

TEST_F(OwnServer, FailuresAreShownAndSetNoUploadPath) {
    const std::shared_ptr<Note> note = show("/Über uns.md");

    const QByteArray keys = UserDefaultsManagement::sftpAccessData().value_or(QByteArray());
    // Only a public key is listed, so the upload stops for want of a private one.
    useKeys({QStringLiteral("/nowhere/id.pub")});
    controller().uploadWebNote();
    EXPECT_EQ(takeAlert(), QStringLiteral("Please set private and public keys"));
    UserDefaultsManagement::setSftpAccessData(keys);

    // A password turns the keys off; this server takes keys only.
    ASSERT_TRUE(UserDefaultsManagement::setSftpPassword(QStringLiteral("wrong")));
    controller().uploadWebNote();
    EXPECT_TRUE(takeAlert().startsWith(QStringLiteral("The server refused the password login")));
    ASSERT_TRUE(UserDefaultsManagement::setSftpPassword(QString()));
    EXPECT_FALSE(note->uploadPath());

    // A remote folder that cannot be made: the page upload below it fails.
    QFile blocker(remote + QStringLiteral("/Uber_uns"));
    // A plain file now has the name the note's folder needs.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    controller().uploadWebNote();
    EXPECT_TRUE(takeAlert().startsWith(QStringLiteral("Cannot write ")));
    EXPECT_FALSE(note->uploadPath());

    // Removal that fails keeps the path; without a path nothing is sent.
    note->setUploadPath(remote + QStringLiteral("/Uber_uns/"));
    server.stop();
    controller().removeWebNote();
    EXPECT_TRUE(takeAlert().startsWith(QStringLiteral("Cannot connect to the SSH server")));
    // The kept path lets the removal be tried again later.
    EXPECT_EQ(note->uploadPath(), remote + QStringLiteral("/Uber_uns/"));
    note->setUploadPath(std::nullopt);
    controller().removeWebNote();
    EXPECT_EQ(EditorViewController::sshQueue().operationCount(), 0);
}

}
