#include "app/AppDelegate.h"
#include "core/Business/StorageType.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "platform/SingleInstance.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Relaunch {
    int calls = 0;
    QString program;
    bool started = true;
};

AppDelegate::Desktop answering(std::optional<QString> folder, Relaunch &relaunch) {
    return {[folder] { return folder; },
            [&relaunch](const QString &program, const QStringList &) {
                ++relaunch.calls;
                relaunch.program = program;
                return relaunch.started;
            }};
}

// A Documents "folder" that is a file: no storage folder can be made in it, not even as root.
void spoilDocuments() {
    const QString documents = QDir::homePath() + QStringLiteral("/Documents");
    QDir(documents).removeRecursively();
    NoteTestSupport::writeFile(documents, "not a folder");
}

} // namespace

TEST(AppDelegateStorage, WithoutAStorageFolderThePromptDecidesAndNoWindowIsMade) {
    spoilDocuments();
    // No folder chosen before, also when this runs again in the same process.
    UserDefaultsManagement::setCustomStoragePath(std::nullopt);
    ASSERT_FALSE(UserDefaultsManagement::storagePath());

    // The prompt ends without a folder: nothing is stored and the run ends.
    {
        Relaunch relaunch;
        AppDelegate delegate(nullptr, answering(std::nullopt, relaunch));
        delegate.applicationWillFinishLaunching();
        EXPECT_FALSE(delegate.applicationDidFinishLaunching());
        EXPECT_EQ(AppDelegate::mainWindowController, nullptr);
        EXPECT_FALSE(UserDefaultsManagement::shared().contains(QStringLiteral("storageUrl")));
        EXPECT_EQ(relaunch.calls, 0);
    }

    // A chosen folder becomes the custom root; the running instance lets go, then the app
    // starts again.
    const QString chosen = TestEnvironment::makeTempDir(QStringLiteral("notes"));
    {
        SingleInstance instance;
        ASSERT_EQ(instance.claim({}), SingleInstance::Role::primary);
        Relaunch relaunch;
        AppDelegate delegate(&instance, answering(chosen, relaunch));
        EXPECT_FALSE(delegate.applicationDidFinishLaunching());
        EXPECT_EQ(UserDefaultsManagement::shared().value(QStringLiteral("storageType")), QJsonValue(3));
        EXPECT_EQ(UserDefaultsManagement::shared().value(QStringLiteral("storageUrl")), QJsonValue(chosen));
        EXPECT_EQ(relaunch.calls, 1);
        EXPECT_EQ(relaunch.program, QCoreApplication::applicationFilePath());
        EXPECT_FALSE(instance.isListening());
    }

    // A relaunch that cannot start says so, and the run still ends.
    {
        UserDefaultsManagement::setCustomStoragePath(std::nullopt);
        Relaunch relaunch;
        relaunch.started = false;
        AppDelegate delegate(nullptr, answering(chosen, relaunch));
        QString alert;
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                alert = box->text();
                box->accept();
            }
        });
        EXPECT_FALSE(delegate.applicationDidFinishLaunching());
        EXPECT_EQ(relaunch.calls, 1);
        EXPECT_FALSE(alert.isEmpty());
    }
}
