#include "app/Preferences/PreferencesWebViewController.h"
#include "core/Business/PreviewPage.h"
#include "platform/MemorySecretStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/Preferences/PrefsTestSupport.h"
#include "tests/support/ModalAnswerers.h"
#include "tests/support/SshServer.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace PrefsTestSupport;

namespace {

// The pane's sheet on screen: its message and informative texts, the sheet closed.
QStringList takeAlert() {
    QMessageBox *found = nullptr;
    AppTestSupport::waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget);
                box && box->isVisible() && box->objectName() == QStringLiteral("publishingAlert"))
                found = box;
        return found != nullptr;
    });
    if (!found)
        return {};
    const QStringList texts{found->text(), found->informativeText()};
    const QPointer<QMessageBox> closing(found);
    closing->close();
    EXPECT_TRUE(AppTestSupport::waitUntil([&] { return !closing || !closing->isVisible(); }));
    return texts;
}

int mode(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

class PreferencesWeb : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SecretStore::setShared(std::make_shared<MemorySecretStore>()); }
    static void TearDownTestSuite() { SecretStore::setShared(nullptr); }
    void SetUp() override {
        UserDefaultsManagement::setCustomWebServer(true);
        UserDefaultsManagement::setSftpPort(22);
        UserDefaultsManagement::setSftpPath(std::nullopt);
        UserDefaultsManagement::setSftpAccessData(std::nullopt);
        prefs = openSettings(PrefsViewController::webTab);
        pane = paneOf<PreferencesWebViewController>(*prefs, PrefsViewController::webTab);
        ASSERT_NE(pane, nullptr);
    }

    std::unique_ptr<PrefsWindowController> prefs;
    PreferencesWebViewController *pane = nullptr;
};

TEST_F(PreferencesWeb, ShowsTheSettingsAndTheRouteEnablesTheServerControls) {
    EXPECT_EQ(pane->port->text(), QStringLiteral("22"));
    EXPECT_TRUE(pane->path->text().isEmpty());
    EXPECT_TRUE(pane->publishCustom->isChecked());
    EXPECT_EQ(pane->view()->findChild<QLineEdit *>(QStringLiteral("settingsWebHost")), pane->host.data());

    const QList<QWidget *> controls{pane->host, pane->port, pane->path, pane->web, pane->username,
                                    pane->password, pane->passphrase, pane->uploadAndTest, pane->key};
    QTest::mouseClick(pane->publishQuirnel, Qt::LeftButton);
    EXPECT_FALSE(UserDefaultsManagement::customWebServer());
    EXPECT_FALSE(pane->publishCustom->isChecked());
    for (QWidget *control : controls)
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(pane->rsaPath->isEnabled());
    QTest::mouseClick(pane->publishCustom, Qt::LeftButton);
    EXPECT_TRUE(UserDefaultsManagement::customWebServer());
    for (QWidget *control : controls)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();

    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    pane->host->setText(QStringLiteral("notes.example.com"));
    pane->path->setText(QStringLiteral("/var/www/notes/"));
    pane->web->setText(QStringLiteral("https://notes.example.com/"));
    pane->username->setText(QStringLiteral("ann"));
    pane->rsaPath->setText(QStringLiteral("/home/ann/.ssh/id_ed25519"));
    ASSERT_TRUE(AppTestSupport::nextTurnsRan());
    EXPECT_TRUE(prefs->window()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/publishing-pane.png")));
}

TEST_F(PreferencesWeb, ThePortFieldStoresWhatReadsAsANumber) {
    struct Case {
        const char *typed;
        bool keystrokes;
        qint32 stored;
    };
    const Case cases[]{
        {"80", true, 80},     {"", true, 22},       {"8a", true, 22},  {"-5", true, -5},
        {"4294967296", true, 22}, {"2222", false, 2222}, {"abc", false, 2222}, {"4294967296", false, 2222},
        {"+23", false, 23},
    };
    UserDefaultsManagement::setSftpPort(2222);
    for (const Case &c : cases) {
        pane->port->clear();
        pane->port->setFocus();
        if (c.keystrokes) {
            QTest::keyClicks(pane->port, QString::fromLatin1(c.typed));
            if (QString::fromLatin1(c.typed).isEmpty()) {
                QTest::keyClicks(pane->port, QStringLiteral("1"));
                QTest::keyClick(pane->port, Qt::Key_Backspace);
            }
        } else {
            pane->port->setText(QString::fromLatin1(c.typed));
            QTest::keyClick(pane->port, Qt::Key_Return);
        }
        EXPECT_EQ(UserDefaultsManagement::sftpPort(), c.stored) << c.typed << (c.keystrokes ? " typed" : " entered");
        if (!c.keystrokes)
            UserDefaultsManagement::setSftpPort(2222);
    }
}

TEST_F(PreferencesWeb, KeyFilesAreChosenInPairsAndReset) {
    QStringList answer{QStringLiteral("/k/id_ed25519"), QStringLiteral("/k/id_ed25519.pub")};
    pane->keyChooser = [&](QWidget *) { return answer; };
    QTest::mouseClick(pane->key, Qt::LeftButton);
    const QByteArray stored = UserDefaultsManagement::sftpAccessData().value_or(QByteArray());
    EXPECT_EQ(QJsonDocument::fromJson(stored).object().value(QStringLiteral("/k/id_ed25519.pub")).toString(),
              QStringLiteral("/k/id_ed25519.pub"));
    EXPECT_EQ(pane->rsaPath->text(), QStringLiteral("/k/id_ed25519"));

    answer << QStringLiteral("/k/third");
    AlertAnswerer alerts;
    QTest::mouseClick(pane->key, Qt::LeftButton);
    ASSERT_EQ(alerts.texts.size(), 1);
    EXPECT_TRUE(alerts.texts.first().endsWith(QStringLiteral("Please select private and public key")));
    EXPECT_EQ(UserDefaultsManagement::sftpAccessData(), stored);

    QTest::mouseClick(pane->resetKeys, Qt::LeftButton);
    EXPECT_TRUE(pane->rsaPath->text().isEmpty());
    EXPECT_FALSE(UserDefaultsManagement::sftpAccessData());
}

TEST_F(PreferencesWeb, TheTestInstallsThePageResourcesOnTheServer) {
    SshServer server;
    const QString key = server.startWithKey(QStringLiteral("user_ed25519"), QString());
    ASSERT_FALSE(key.isEmpty());
    UserDefaultsManagement::setSftpHost(QStringLiteral("127.0.0.1"));
    UserDefaultsManagement::setSftpPort(server.port());
    UserDefaultsManagement::setSftpUsername(SshServer::userName());
    QJsonObject keys{{key, key}, {key + QStringLiteral(".pub"), key + QStringLiteral(".pub")}};
    pane->viewWillAppear();

    // Missing keys, then a missing remote folder before any login.
    QTest::mouseClick(pane->uploadAndTest, Qt::LeftButton);
    EXPECT_EQ(takeAlert(), (QStringList{QStringLiteral("Please set private and public keys"), QStringLiteral("Upload error")}));
    UserDefaultsManagement::setSftpAccessData(QJsonDocument(keys).toJson());
    QTest::mouseClick(pane->uploadAndTest, Qt::LeftButton);
    EXPECT_EQ(takeAlert(), (QStringList{QStringLiteral("SSH error"), QStringLiteral("Please enter remote path")}));

    const QString remote = TestEnvironment::makeTempDir(QStringLiteral("www"));
    UserDefaultsManagement::setSftpPath(remote);
    QTest::mouseClick(pane->uploadAndTest, Qt::LeftButton);
    EXPECT_EQ(takeAlert(), (QStringList{QStringLiteral("Connection established successfully 🤟"), QString()}));
    const QString resources = *PreviewPage::resourceFolder();
    EXPECT_EQ(mode(remote + QStringLiteral("/main.css")), 0644);
    for (const QString &folder : {QStringLiteral("js"), QStringLiteral("fonts")}) {
        const QStringList local = QDir(resources + QLatin1Char('/') + folder).entryList(QDir::Files, QDir::Name);
        EXPECT_FALSE(local.isEmpty());
        EXPECT_EQ(QDir(remote + QLatin1Char('/') + folder).entryList(QDir::Files, QDir::Name), local);
    }

    PreviewPage::setResourceFolder(remote + QStringLiteral("/missing"));
    QTest::mouseClick(pane->uploadAndTest, Qt::LeftButton);
    EXPECT_EQ(takeAlert(), (QStringList{QStringLiteral("Test bundle can not found"), QStringLiteral("Upload error")}));
    PreviewPage::setResourceFolder(std::nullopt);
}

}
