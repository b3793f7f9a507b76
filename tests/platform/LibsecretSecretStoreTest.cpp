/*
 * Takes passwords through KeychainPasswordItem and UserDefaultsManagement down to the libsecret
 * store, and checks that they come back and are not left readable on disk. The first test runs
 * with no session bus and must see failures reported, not a fallback to the settings file. The
 * fixture then starts one keyring for its whole suite, and its SetUp clears the settings and the
 * app's own items, so the tests do not depend on each other.
 */
#include "core/KeychainConfiguration.h"
#include "core/KeychainError.h"
#include "core/KeychainPasswordItem.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "platform/LibsecretSecretStore.h"
#include "platform/StandardFolders.h"
#include "tests/support/PrivateKeyring.h"
#include "tests/support/TestEnvironment.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>
#include <cstdlib>

// The real secret service: the desktop's keyring daemon on a private session bus of our own.

namespace {

// Turns a thrown KeychainError into a value whose kind and status can be checked. It gives nullopt
// when the operation succeeds; exceptions of other types pass through.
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
    // With an address set, the calls below could reach a running service and the test would prove
    // nothing.
    ASSERT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    ::unsetenv("DISPLAY"); // no autolaunch of a bus
    LibsecretSecretStore store;
    QByteArray data;
    EXPECT_EQ(store.copyFirst({{"service", "QuirnelApp"}}, data), SecretStore::notAvailable);
    EXPECT_EQ(store.add({{"service", "QuirnelApp"}, {"account", "a"}}, "p"), SecretStore::notAvailable);

    SecretStore::setShared(nullptr); // the default backend
    // The error must carry the store's own status, so that a caller can tell a missing service
    // from other failures.
    const auto error = errorOf([] { KeychainPasswordItem(QStringLiteral("QuirnelApp"), QStringLiteral("a")).savePassword(QStringLiteral("p")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), KeychainError::Kind::unhandledError);
    EXPECT_EQ(error->status(), SecretStore::notAvailable);

    // Saving has to fail and leave the settings without the key; a password written there would be
    // in clear. The getters then answer with an empty string or nothing and do not throw.
    EXPECT_FALSE(UserDefaultsManagement::setSftpPassword(QStringLiteral("clear?")));
    EXPECT_FALSE(KeyValueStore::userDefaults().contains(QStringLiteral("sftpPassword")));
    EXPECT_EQ(UserDefaultsManagement::sftpPassword(), QString());
    EXPECT_EQ(UserDefaultsManagement::uploadKey(), std::nullopt);
}

class LibsecretSecretStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Two outcomes are kept apart: a keyring that is missing skips the tests, while any other
        // start error fails them in SetUp.
        const std::string error = keyring.start();
        if (keyring.missing())
            skipReason = error;
        else
            setupError = error;
    }

    static void TearDownTestSuite() { keyring.stop(); }

    void SetUp() override {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        ASSERT_TRUE(setupError.empty()) << setupError;
        SecretStore::setShared(nullptr); // the libsecret backend
        KeyValueStore::userDefaults().removeAll();
        // Only items of the app's own service are deleted, so a test that saves under another
        // service must remove them itself.
        for (const auto &item : KeychainPasswordItem::passwordItems(KeychainConfiguration::serviceName()))
            KeychainPasswordItem(item).deleteItem();
    }

    // No file under the test home holds the secret as plain bytes.
    static bool foundInClear(const QByteArray &secret) {
        // Hidden files are included because settings and keyrings often live in dot folders. Links
        // are left out, so the search does not follow them out of the home.
        QDirIterator it(TestEnvironment::home(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // Very large files and files that cannot be opened are passed over, and so count as
            // not holding the secret.
            if (file.size() < 50'000'000 && file.open(QIODevice::ReadOnly) && file.readAll().contains(secret))
                return true;
        }
        return false;
    }

    // Static because SetUpTestSuite fills them once, before any fixture object exists, and each
    // test's SetUp reads them.
    static inline std::string skipReason;
    static inline std::string setupError;
    static inline PrivateKeyring keyring;
};

TEST_F(LibsecretSecretStoreTest, StoresListsRenamesAndDeletesRealItems) {
    const QString service = KeychainConfiguration::serviceName();
    KeychainPasswordItem master(service, QStringLiteral("Master Password"));
    EXPECT_EQ(errorOf([&] { master.readPassword(); })->kind(), KeychainError::Kind::noPassword);

    master.savePassword(QStringLiteral("first secret ünï"));
    master.savePassword(QStringLiteral("second secret ünï"));
    EXPECT_EQ(master.readPassword(), QStringLiteral("second secret ünï"));
    // An empty password is a stored value of its own: it reads back as empty, where a missing item
    // throws noPassword.
    KeychainPasswordItem(service, QStringLiteral("sftpPassword")).savePassword(QString());
    EXPECT_EQ(KeychainPasswordItem(service, QStringLiteral("sftpPassword")).readPassword(), QString());
    // Saved under another service so that the listing below would show it if the service were
    // ignored.
    KeychainPasswordItem(QStringLiteral("OtherService"), QStringLiteral("x")).savePassword(QStringLiteral("o"));

    auto items = KeychainPasswordItem::passwordItems(service);
    QStringList accounts;
    for (const auto &item : items)
        accounts.append(item.account);
    // Sorted first, since the order in which the service lists its items is not part of the check.
    accounts.sort();
    EXPECT_EQ(accounts, (QStringList{"Master Password", "sftpPassword"})) << "saving twice keeps one item";

    // The rename updates the object's account too, so the same object goes on reading the secret
    // while the old name finds nothing.
    master.renameAccount(QStringLiteral("Renamed"));
    EXPECT_EQ(master.account, QStringLiteral("Renamed"));
    EXPECT_EQ(master.readPassword(), QStringLiteral("second secret ünï"));
    EXPECT_EQ(errorOf([&] { KeychainPasswordItem(service, QStringLiteral("Master Password")).readPassword(); })->kind(),
              KeychainError::Kind::noPassword);

    // Searches for the ASCII part only, so the accented letters and their encoding play no role.
    EXPECT_FALSE(foundInClear(QByteArrayLiteral("second secret")));

    master.deleteItem();
    master.deleteItem(); // a missing item is no error
    EXPECT_EQ(errorOf([&] { master.readPassword(); })->kind(), KeychainError::Kind::noPassword);
    KeychainPasswordItem(service, QStringLiteral("sftpPassword")).deleteItem();
    EXPECT_TRUE(KeychainPasswordItem::passwordItems(service).isEmpty());
    // Deleting the app's items must leave the other service's one in place.
    EXPECT_EQ(KeychainPasswordItem::passwordItems(QStringLiteral("OtherService")).size(), 1);
    KeychainPasswordItem(QStringLiteral("OtherService"), QStringLiteral("x")).deleteItem();
}

TEST_F(LibsecretSecretStoreTest, SettingsSecretsLiveInTheKeyring) {
    // Puts a passphrase into the plain settings, as a leftover would be. Reading it must return
    // it, drop it from the settings, and leave no trace in the files on disk.
    KeyValueStore::userDefaults().setValue(QStringLiteral("sftpPassphrase"), QStringLiteral("old passphrase"));
    EXPECT_EQ(UserDefaultsManagement::sftpPassphrase(), QStringLiteral("old passphrase"));
    EXPECT_FALSE(KeyValueStore::userDefaults().contains(QStringLiteral("sftpPassphrase")));
    EXPECT_FALSE(foundInClear(QByteArrayLiteral("old passphrase")));

    const auto key = UserDefaultsManagement::uploadKey();
    ASSERT_TRUE(key.has_value());
    // The second call must give the same key, which shows that the first one stored it and did not
    // make one just for that call.
    EXPECT_EQ(UserDefaultsManagement::uploadKey(), key);
    EXPECT_FALSE(foundInClear(key->toUtf8()));
}

}
