/*
 * Runs the password item operations against an in-memory store installed as the shared one, and
 * checks both what the items report and what the store holds afterwards. Items reach the store
 * through that shared instance, so it must be set before any operation. Failures arrive as thrown
 * errors, which a helper turns into values so that their kind and status can be compared.
 */
#include "core/KeychainConfiguration.h"
#include "core/KeychainError.h"
#include "core/KeychainPasswordItem.h"
#include "platform/MemorySecretStore.h"

#include <gtest/gtest.h>

namespace {

class KeychainPasswordItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_shared<MemorySecretStore>();
        SecretStore::setShared(store);
    }
    // Takes the store out again, so that items and injected failures of one test cannot reach the
    // next.
    void TearDown() override { SecretStore::setShared(nullptr); }

    static KeychainPasswordItem master() {
        return KeychainPasswordItem(KeychainConfiguration::serviceName(), QStringLiteral("Master Password"),
                                    KeychainConfiguration::accessGroup());
    }

    // An empty result means the operation succeeded. Only KeychainError is caught; an exception of
    // another type passes through and fails the test.
    template <class F>
    static std::optional<KeychainError> errorOf(F &&operation) {
        try {
            operation();
        } catch (const KeychainError &error) {
            return error;
        }
        return std::nullopt;
    }

    std::shared_ptr<MemorySecretStore> store;
};

TEST_F(KeychainPasswordItemTest, SavesReadsAndKeepsOneItem) {
    KeychainPasswordItem item = master();
    const auto missing = errorOf([&] { item.readPassword(); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind(), KeychainError::Kind::noPassword);

    item.savePassword(QStringLiteral("first"));
    // Saving again under the same service and account replaces the value, so the count stays at 1.
    // The text goes beyond ASCII to exercise the conversion to bytes and back.
    item.savePassword(QStringLiteral("sécond 🔑"));
    EXPECT_EQ(store->count(), 1);
    EXPECT_EQ(item.readPassword(), QStringLiteral("sécond 🔑"));

    item.savePassword(QString());
    EXPECT_EQ(item.readPassword(), QString());
    // Starts out non-empty, so that an empty result proves the lookup wrote to it; the saved null
    // string is stored as an item with no bytes.
    QByteArray data("x");
    store->copyFirst({{"service", "QuirnelApp"}, {"account", "Master Password"}}, data);
    EXPECT_TRUE(data.isEmpty());
}

TEST_F(KeychainPasswordItemTest, RenameAndDeleteOfMissingItemsSucceed) {
    KeychainPasswordItem item(QStringLiteral("svc"), QStringLiteral("old"));
    // Nothing is stored under "old", yet the item takes the new name, and deleting it under that
    // name does not throw either.
    item.renameAccount(QStringLiteral("new"));
    EXPECT_EQ(item.account, QStringLiteral("new"));
    item.deleteItem();

    item.savePassword(QStringLiteral("p"));
    item.renameAccount(QStringLiteral("newer"));
    EXPECT_EQ(item.account, QStringLiteral("newer"));
    // Newly built items go to the store, so this shows that the stored entry moved, not just the
    // name held by the renamed object.
    EXPECT_EQ(KeychainPasswordItem(QStringLiteral("svc"), QStringLiteral("newer")).readPassword(), QStringLiteral("p"));
    EXPECT_EQ(errorOf([] { KeychainPasswordItem(QStringLiteral("svc"), QStringLiteral("new")).readPassword(); })->kind(),
              KeychainError::Kind::noPassword);
    item.deleteItem();
    EXPECT_EQ(store->count(), 0);
}

TEST_F(KeychainPasswordItemTest, ListingGivesAccountsOfOneServiceAndGroup) {
    // A service without items gives an empty list, whereas reading a missing password throws.
    EXPECT_TRUE(KeychainPasswordItem::passwordItems(QStringLiteral("svc")).isEmpty());
    KeychainPasswordItem(QStringLiteral("svc"), QStringLiteral("a")).savePassword(QStringLiteral("pa"));
    KeychainPasswordItem(QStringLiteral("svc"), QStringLiteral("b"), QStringLiteral("g")).savePassword(QStringLiteral("pb"));
    KeychainPasswordItem(QStringLiteral("other"), QStringLiteral("c")).savePassword(QStringLiteral("pc"));

    // Without a group, the listing takes in items of that service with and without one; the item
    // of the other service stays out.
    const auto all = KeychainPasswordItem::passwordItems(QStringLiteral("svc"));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].account, QStringLiteral("a"));
    EXPECT_EQ(all[1].account, QStringLiteral("b"));
    EXPECT_EQ(all[1].service, QStringLiteral("svc"));
    EXPECT_FALSE(all[1].accessGroup.has_value()) << "items carry the group asked for";

    const auto grouped = KeychainPasswordItem::passwordItems(QStringLiteral("svc"), QStringLiteral("g"));
    ASSERT_EQ(grouped.size(), 1);
    EXPECT_EQ(grouped[0].account, QStringLiteral("b"));
    EXPECT_EQ(grouped[0].accessGroup, QStringLiteral("g"));
    EXPECT_EQ(grouped[0].readPassword(), QStringLiteral("pb"));
}

TEST_F(KeychainPasswordItemTest, ErrorsMapAsTheStoreReportsThem) {
    // Data that is not UTF-8.
    store->add({{"service", "svc"}, {"account", "bin"}}, QByteArray("\xff\xfe", 2));
    KeychainPasswordItem binary(QStringLiteral("svc"), QStringLiteral("bin"));
    EXPECT_EQ(errorOf([&] { binary.readPassword(); })->kind(), KeychainError::Kind::unexpectedPasswordData);
    // ... cannot be overwritten by a save, which writes nothing.
    EXPECT_EQ(errorOf([&] { binary.savePassword(QStringLiteral("x")); })->kind(),
              KeychainError::Kind::unexpectedPasswordData);

    // An item without an account spoils the whole listing.
    store->add({{"service", "svc"}}, QByteArray("p"));
    EXPECT_EQ(errorOf([] { KeychainPasswordItem::passwordItems(QStringLiteral("svc")); })->kind(),
              KeychainError::Kind::unexpectedItemData);

    // Any other status surfaces unchanged, for every operation; nothing is written.
    for (qint32 status : {SecretStore::notAvailable, SecretStore::interactionNotAllowed, SecretStore::userCanceled}) {
        // The status stays in force for each operation until it is replaced, so all five must fail
        // with it.
        store->setFailure(status);
        KeychainPasswordItem item = master();
        // All five share one item in this order. The rename must leave the account alone, which is
        // checked after the loop.
        const std::function<void()> operations[] = {
            [&] { item.readPassword(); },
            [&] { item.savePassword(QStringLiteral("p")); },
            [&] { item.renameAccount(QStringLiteral("x")); },
            [&] { item.deleteItem(); },
            [&] { KeychainPasswordItem::passwordItems(QStringLiteral("QuirnelApp")); },
        };
        for (const auto &operation : operations) {
            const auto error = errorOf(operation);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), KeychainError::Kind::unhandledError);
            EXPECT_EQ(error->status(), status);
            EXPECT_NE(std::string(error->what()).find(std::to_string(status)), std::string::npos);
        }
        EXPECT_EQ(item.account, QStringLiteral("Master Password")) << "a failed rename keeps the old account";
    }
    store->setFailure(std::nullopt);
    // The two left are those added directly above, the undecodable one and the one without an
    // account, so no failed save got through.
    EXPECT_EQ(store->count(), 2);
}

}
