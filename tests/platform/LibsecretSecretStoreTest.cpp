#include "core/KeychainConfiguration.h"
#include "core/KeychainError.h"
#include "core/KeychainPasswordItem.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "platform/LibsecretSecretStore.h"
#include "platform/StandardFolders.h"
#include "tests/support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>
#include <csignal>
#include <cstdlib>

// The real secret service: the desktop's keyring daemon on a private session bus of our own.

namespace {

template <class F>
std::optional<KeychainError> errorOf(F &&operation) {
    try {
        operation();
    } catch (const KeychainError &error) {
        return error;
    }
    return std::nullopt;
}

// Runs first, before any bus exists for this process.
TEST(LibsecretSecretStoreWithoutBus, ReportsTheServiceMissingAndKeepsNothingInClear) {
    ASSERT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    ::unsetenv("DISPLAY"); // no autolaunch of a bus
    LibsecretSecretStore store;
    QByteArray data;
    EXPECT_EQ(store.copyFirst({{"service", "QuirnelApp"}}, data), SecretStore::notAvailable);
    EXPECT_EQ(store.add({{"service", "QuirnelApp"}, {"account", "a"}}, "p"), SecretStore::notAvailable);

    SecretStore::setShared(nullptr); // the default backend
    const auto error = errorOf([] { KeychainPasswordItem(QStringLiteral("QuirnelApp"), QStringLiteral("a")).savePassword(QStringLiteral("p")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), KeychainError::Kind::unhandledError);
    EXPECT_EQ(error->status(), SecretStore::notAvailable);

    EXPECT_FALSE(UserDefaultsManagement::setSftpPassword(QStringLiteral("clear?")));
    EXPECT_FALSE(KeyValueStore::userDefaults().contains(QStringLiteral("sftpPassword")));
    EXPECT_EQ(UserDefaultsManagement::sftpPassword(), QString());
    EXPECT_EQ(UserDefaultsManagement::uploadKey(), std::nullopt);
}

class LibsecretSecretStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (keyring.isEmpty() || dbus.isEmpty()) {
            skipReason = "gnome-keyring-daemon or dbus-daemon is not installed (scripts/install-deps installs them)";
            return;
        }
        QProcess bus;
        bus.start(dbus, {QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--print-address=1"),
                         QStringLiteral("--print-pid=1")});
        if (!bus.waitForFinished(10000) || bus.exitCode() != 0) {
            setupError = "dbus-daemon did not start: " + bus.readAllStandardError().toStdString();
            return;
        }
        const QList<QByteArray> lines = bus.readAllStandardOutput().trimmed().split('\n');
        if (lines.size() < 2) {
            setupError = "dbus-daemon printed no address and pid";
            return;
        }
        busAddress = lines[0].trimmed();
        busPid = lines[1].trimmed().toLongLong();
        // For this process only; the keyring daemon gets it through its own environment.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.constData(), 1);

        daemon = std::make_unique<QProcess>();
        daemon->setProgram(keyring);
        daemon->setArguments({QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                              QStringLiteral("--components=secrets")});
        daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon->start();
        if (!daemon->waitForStarted(10000)) {
            setupError = "gnome-keyring-daemon did not start";
            return;
        }
        daemon->write("throwaway-test-password"); // unlocks (creates) the login keyring
        daemon->waitForBytesWritten(5000);        // no event loop runs here to write it later
        daemon->closeWriteChannel();

        // Wait until the daemon owns the service name, so the bus never auto-starts another one.
        QDBusConnection connection = QDBusConnection::connectToBus(QString::fromLatin1(busAddress),
                                                                   QStringLiteral("quirnel-test-probe"));
        QElapsedTimer timer;
        timer.start();
        while (!connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value()) {
            if (timer.elapsed() > 15000) {
                setupError = "the keyring daemon did not register org.freedesktop.secrets on " +
                             busAddress.toStdString() + " (" + connection.lastError().message().toStdString() +
                             ", daemon state " + std::to_string(daemon->state()) + ")";
                break;
            }
            QThread::msleep(50);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("quirnel-test-probe"));
    }

    static void TearDownTestSuite() {
        if (daemon) {
            daemon->terminate();
            if (!daemon->waitForFinished(5000))
                daemon->kill();
            daemon.reset();
        }
        if (busPid > 0)
            ::kill(static_cast<pid_t>(busPid), SIGTERM);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void SetUp() override {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        ASSERT_TRUE(setupError.empty()) << setupError;
        SecretStore::setShared(nullptr); // the libsecret backend
        KeyValueStore::userDefaults().removeAll();
        for (const auto &item : KeychainPasswordItem::passwordItems(KeychainConfiguration::serviceName()))
            KeychainPasswordItem(item).deleteItem();
    }

    // No file under the test home holds the secret as plain bytes.
    static bool foundInClear(const QByteArray &secret) {
        QDirIterator it(TestEnvironment::home(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.size() < 50'000'000 && file.open(QIODevice::ReadOnly) && file.readAll().contains(secret))
                return true;
        }
        return false;
    }

    static inline std::string skipReason;
    static inline std::string setupError;
    static inline QByteArray busAddress;
    static inline qint64 busPid = 0;
    static inline std::unique_ptr<QProcess> daemon;
};

TEST_F(LibsecretSecretStoreTest, StoresListsRenamesAndDeletesRealItems) {
    const QString service = KeychainConfiguration::serviceName();
    KeychainPasswordItem master(service, QStringLiteral("Master Password"));
    EXPECT_EQ(errorOf([&] { master.readPassword(); })->kind(), KeychainError::Kind::noPassword);

    master.savePassword(QStringLiteral("first secret ünï"));
    master.savePassword(QStringLiteral("second secret ünï"));
    EXPECT_EQ(master.readPassword(), QStringLiteral("second secret ünï"));
    KeychainPasswordItem(service, QStringLiteral("sftpPassword")).savePassword(QString());
    EXPECT_EQ(KeychainPasswordItem(service, QStringLiteral("sftpPassword")).readPassword(), QString());
    KeychainPasswordItem(QStringLiteral("OtherService"), QStringLiteral("x")).savePassword(QStringLiteral("o"));

    auto items = KeychainPasswordItem::passwordItems(service);
    QStringList accounts;
    for (const auto &item : items)
        accounts.append(item.account);
    accounts.sort();
    EXPECT_EQ(accounts, (QStringList{"Master Password", "sftpPassword"})) << "saving twice keeps one item";

    master.renameAccount(QStringLiteral("Renamed"));
    EXPECT_EQ(master.account, QStringLiteral("Renamed"));
    EXPECT_EQ(master.readPassword(), QStringLiteral("second secret ünï"));
    EXPECT_EQ(errorOf([&] { KeychainPasswordItem(service, QStringLiteral("Master Password")).readPassword(); })->kind(),
              KeychainError::Kind::noPassword);

    EXPECT_FALSE(foundInClear(QByteArrayLiteral("second secret")));

    master.deleteItem();
    master.deleteItem(); // a missing item is no error
    EXPECT_EQ(errorOf([&] { master.readPassword(); })->kind(), KeychainError::Kind::noPassword);
    KeychainPasswordItem(service, QStringLiteral("sftpPassword")).deleteItem();
    EXPECT_TRUE(KeychainPasswordItem::passwordItems(service).isEmpty());
    EXPECT_EQ(KeychainPasswordItem::passwordItems(QStringLiteral("OtherService")).size(), 1);
    KeychainPasswordItem(QStringLiteral("OtherService"), QStringLiteral("x")).deleteItem();
}

TEST_F(LibsecretSecretStoreTest, SettingsSecretsLiveInTheKeyring) {
    KeyValueStore::userDefaults().setValue(QStringLiteral("sftpPassphrase"), QStringLiteral("old passphrase"));
    EXPECT_EQ(UserDefaultsManagement::sftpPassphrase(), QStringLiteral("old passphrase"));
    EXPECT_FALSE(KeyValueStore::userDefaults().contains(QStringLiteral("sftpPassphrase")));
    EXPECT_FALSE(foundInClear(QByteArrayLiteral("old passphrase")));

    const auto key = UserDefaultsManagement::uploadKey();
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(UserDefaultsManagement::uploadKey(), key);
    EXPECT_FALSE(foundInClear(key->toUtf8()));
}

}
