/*
 * Tests the Security settings pane and the sheet that sets the master password. SecurityPane gives
 * each test an in-memory secret store, so the tests can seed a password, make the store fail and
 * read back what was kept. The sheet is filled in by key presses and confirmed or cancelled, then
 * the stored password, the hint, the alerts and the sheet's visibility are compared. A successful
 * change closes the sheet; a failed one keeps it open and leaves password and hint alone.
 * SecurityPaneKeyring repeats the main path against a real keyring, which ends up locked for the
 * rest of the process.
 */
#include "app/Preferences/MasterPasswordViewController.h"
#include "app/Preferences/PreferencesSecurityViewController.h"
#include "app/Preferences/PrefsViewController.h"
#include "app/Preferences/PrefsWindowController.h"
#include "core/KeychainConfiguration.h"
#include "core/KeychainError.h"
#include "core/KeychainPasswordItem.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "platform/MemorySecretStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/Preferences/PrefsTestSupport.h"
#include "tests/support/ModalAnswerers.h"
#include "tests/support/PrivateKeyring.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Made afresh for each use. It carries just the service and account names, and the password itself
// is in whichever store is shared at that moment.
KeychainPasswordItem masterPassword() {
    return KeychainPasswordItem(KeychainConfiguration::serviceName(), KeychainConfiguration::masterPasswordAccount());
}

// The kept password, or "<none>" when no item is there.
QString kept() {
    try {
        return masterPassword().readPassword();
    } catch (const KeychainError &error) {
        // A missing item and a store that fails give different marks, so a test expecting no
        // password cannot pass merely because reading went wrong.
        return error.kind() == KeychainError::Kind::noPassword ? QStringLiteral("<none>")
                                                                : QStringLiteral("<error>");
    }
}

// A secret store that reads but refuses every write, as a store does that the user denied.
class RefusingWrites : public MemorySecretStore {
public:
    // Reading is inherited and works on an empty store. The sheet therefore gets past its check of
    // the current password, as on first use, and fails when it saves.
    qint32 add(const Attributes &, const QByteArray &) override { return SecretStore::authFailed; }
    qint32 updateData(const Attributes &, const QByteArray &) override { return SecretStore::authFailed; }
};

class SecurityPane : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefaultsManagement::shared().removeAll();
        // A new store for each test, so no password carries over. The fixture keeps its own
        // pointer to make the store fail later, while the code under test reaches it through the
        // shared one.
        store = std::make_shared<MemorySecretStore>();
        SecretStore::setShared(store);
    }
    void TearDown() override { SecretStore::setShared(nullptr); }

    // The settings window on its Security pane.
    PreferencesSecurityViewController *open() {
        prefs = PrefsTestSupport::openSettings(PrefsViewController::securityTab);
        return PrefsTestSupport::paneOf<PreferencesSecurityViewController>(*prefs, PrefsViewController::securityTab);
    }

    // The sheet, opened from the pane's button, with the fields typed in.
    MasterPasswordViewController *sheet(const QString &current, const QString &next, const QString &repeated,
                                        const std::optional<QString> &hint = std::nullopt) {
        // Opens a new settings window on each call, replacing the one before. A pane or sheet from
        // an earlier call must not be used after that.
        PreferencesSecurityViewController *pane = open();
        QTest::mouseClick(pane->masterPassword, Qt::LeftButton);
        MasterPasswordViewController *sheet = pane->masterPasswordSheet();
        EXPECT_TRUE(sheet && sheet->sheet()->isVisible());
        // Typed into even when nothing is kept and the sheet hides this field; the first-use rows
        // rely on that to show that its text is ignored.
        QTest::keyClicks(sheet->currentPassword, current);
        QTest::keyClicks(sheet->newPassword, next);
        QTest::keyClicks(sheet->repeatedPassword, repeated);
        if (hint) {
            // The sheet starts with the stored hint filled in, and typing would add to it: "old
            // hint" would become "old hintnew hint".
            sheet->hint->clear();
            QTest::keyClicks(sheet->hint, *hint);
        }
        return sheet;
    }

    std::shared_ptr<MemorySecretStore> store;
    std::unique_ptr<PrefsWindowController> prefs;
};

}

TEST_F(SecurityPane, TheSwitchesShowTheirSettingsAndTheButtonWorksWithoutBiometrics) {
    UserDefaultsManagement::setLockOnSleep(false);
    UserDefaultsManagement::setLockOnScreenActivated(true);
    UserDefaultsManagement::setLockOnUserSwitch(false);
    // The setting is on, yet the box has to appear off and disabled where there are no biometrics.
    // The stored value must survive this, so showing the pane may not write back what the box
    // displays.
    UserDefaultsManagement::shared().setValue(QStringLiteral("allowTouchID"), true);
    PreferencesSecurityViewController *pane = open();
    EXPECT_FALSE(pane->lockOnSleep->isChecked());
    EXPECT_TRUE(pane->lockOnScreenActivated->isChecked());
    EXPECT_FALSE(pane->lockWhenFastUser->isChecked());
    EXPECT_FALSE(pane->allowTouchID->isChecked());
    EXPECT_FALSE(pane->allowTouchID->isEnabled());
    EXPECT_TRUE(pane->masterPassword->isEnabled());
    EXPECT_EQ(UserDefaultsManagement::shared().value(QStringLiteral("allowTouchID")), QJsonValue(true));

    // The last key does not match its box's name, so the pairs are spelled out here.
    const std::pair<QCheckBox *, const char *> boxes[] = {
        {pane->lockOnSleep, "lockOnSleep"},
        {pane->lockOnScreenActivated, "lockOnScreenActivated"},
        {pane->lockWhenFastUser, "lockAfterUserSwitch"},
    };
    for (const auto &[box, key] : boxes) {
        // The boxes start as off, on, off, so the loop covers switching on as well as switching
        // off.
        const bool before = box->isChecked();
        AppTestSupport::clickIndicator(box);
        EXPECT_EQ(UserDefaultsManagement::shared().value(QString::fromLatin1(key)), QJsonValue(!before)) << key;
    }
}

// The order is current password, then repeat, then empty. The row with "wrong", "a" and "b" fails
// two checks and must report just the first. Two empty fields are equal, so they pass the repeat
// and are stopped by the last check. With nothing stored, the current password is not compared.
TEST_F(SecurityPane, TheSheetChecksItsFieldsInOrder) {
    const QString tryAgain = QStringLiteral("\nPlease try again");
    const struct {
        const char *name;
        std::optional<QString> stored;
        QString current, next, repeated;
        QString alert; // empty: accepted
    } cases[] = {
        {"first use takes any current text", std::nullopt, "whatever", "horse", "horse", {}},
        {"first use, current left empty", std::nullopt, "", "horse", "horse", {}},
        {"a wrong current password comes first", QStringLiteral("old"), "wrong", "a", "b",
         QStringLiteral("Current password does not match with password in keychain") + tryAgain},
        {"nothing is trimmed", QStringLiteral("old"), "old ", "horse", "horse",
         QStringLiteral("Current password does not match with password in keychain") + tryAgain},
        {"the repeat must match", QStringLiteral("old"), "old", "horse", "house",
         QStringLiteral("Wrong repeated password") + tryAgain},
        {"both empty pass the repeat, then fail", QStringLiteral("old"), "old", "", "",
         QStringLiteral("Empty password") + tryAgain},
        {"a change", QStringLiteral("old"), "old", "horse", "horse", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted row leaves its new password behind, so the item is removed before the row's
        // own is saved. Rows without a stored password need it absent, not empty.
        masterPassword().deleteItem();
        if (c.stored)
            masterPassword().savePassword(*c.stored);
        // Also reset for each row, because an accepted one has written "new hint".
        UserDefaultsManagement::setMasterPasswordHint(QStringLiteral("old hint"));
        // The variable hides the method of the same name from its own initializer on, so the call
        // needs this->.
        MasterPasswordViewController *sheet = this->sheet(c.current, c.next, c.repeated, QStringLiteral("new hint"));
        AlertAnswerer alerts;
        QTest::mouseClick(sheet->changeButton, Qt::LeftButton);
        if (c.alert.isEmpty()) {
            EXPECT_TRUE(alerts.texts.isEmpty()) << alerts.texts.join(u'|').toStdString();
            EXPECT_EQ(kept(), c.next);
            EXPECT_EQ(UserDefaultsManagement::masterPasswordHint(), QStringLiteral("new hint"));
            EXPECT_FALSE(sheet->sheet()->isVisible());
        } else {
            // One text in the list also means one alert: the first failed check ends the attempt.
            EXPECT_EQ(alerts.texts, QStringList{c.alert});
            EXPECT_EQ(alerts.icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
            // A refused change keeps the old password, or still none if there was none.
            EXPECT_EQ(kept(), c.stored.value_or(QStringLiteral("<none>")));
            EXPECT_EQ(UserDefaultsManagement::masterPasswordHint(), QStringLiteral("old hint"));
            EXPECT_TRUE(sheet->sheet()->isVisible());
            EXPECT_EQ(sheet->newPassword->text(), c.next); // the fields keep what was typed
        }
    }
}

TEST_F(SecurityPane, TheSheetShowsTheHintAndCancelChangesNothing) {
    masterPassword().savePassword(QStringLiteral("old"));
    UserDefaultsManagement::setMasterPasswordHint(QStringLiteral("the usual"));
    PreferencesSecurityViewController *pane = open();
    QTest::mouseClick(pane->masterPassword, Qt::LeftButton);
    MasterPasswordViewController *sheet = pane->masterPasswordSheet();
    EXPECT_EQ(sheet->hint->text(), QStringLiteral("the usual"));
    QTest::keyClicks(sheet->currentPassword, QStringLiteral("old"));
    QTest::keyClicks(sheet->newPassword, QStringLiteral("horse"));
    QTest::keyClicks(sheet->repeatedPassword, QStringLiteral("horse"));
    // Added after the hint already in the field, which makes "the usual and more". The store must
    // keep the shorter text after the cancel.
    QTest::keyClicks(sheet->hint, QStringLiteral(" and more"));
    QTest::mouseClick(sheet->closeButton, Qt::LeftButton);
    EXPECT_FALSE(sheet->sheet()->isVisible());
    EXPECT_EQ(kept(), QStringLiteral("old"));
    EXPECT_EQ(UserDefaultsManagement::masterPasswordHint(), QStringLiteral("the usual"));
    // Each press of the button makes a new sheet.
    QTest::mouseClick(pane->masterPassword, Qt::LeftButton);
    EXPECT_TRUE(pane->masterPasswordSheet()->newPassword->text().isEmpty());
}

TEST_F(SecurityPane, ReturnChangesEscapeCancelsAndTheCurrentPasswordIsAskedOnlyWhenOneIsKept) {
    PreferencesSecurityViewController *pane = open();
    // Opens a sheet and checks that Return belongs to the change button. The sheet is asked for
    // after the click, since each press makes a new one.
    const auto present = [&] {
        QTest::mouseClick(pane->masterPassword, Qt::LeftButton);
        MasterPasswordViewController *sheet = pane->masterPasswordSheet();
        EXPECT_TRUE(sheet->changeButton->isDefault());
        EXPECT_FALSE(sheet->closeButton->isDefault());
        return sheet;
    };

    // Nothing kept: no current password to give; typing starts in the new one.
    masterPassword().deleteItem();
    MasterPasswordViewController *first = present();
    EXPECT_FALSE(first->currentPassword->isVisible());
    EXPECT_TRUE(first->newPassword->isVisible());
    // With the current password hidden, the focus has to start in the first field the user can
    // fill.
    EXPECT_EQ(first->sheet()->focusWidget(), first->newPassword);
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(first->sheet()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/master-password-sheet-first.png")));
    QTest::keyClicks(first->newPassword, QStringLiteral("horse"));
    QTest::keyClicks(first->repeatedPassword, QStringLiteral("horse"));
    QTest::keyClick(first->repeatedPassword, Qt::Key_Return);
    EXPECT_FALSE(first->sheet()->isVisible());
    EXPECT_EQ(kept(), QStringLiteral("horse"));

    // One kept: asked for first, and Return in any field changes it.
    MasterPasswordViewController *second = present();
    EXPECT_TRUE(second->currentPassword->isVisible());
    EXPECT_EQ(second->sheet()->focusWidget(), second->currentPassword);
    EXPECT_TRUE(second->sheet()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/master-password-sheet.png")));
    QTest::keyClicks(second->currentPassword, QStringLiteral("horse"));
    QTest::keyClicks(second->newPassword, QStringLiteral("staple"));
    QTest::keyClicks(second->repeatedPassword, QStringLiteral("staple"));
    // Return is pressed in the hint field this time and in the repeat field before, to show that
    // the default button answers from either.
    QTest::keyClick(second->hint, Qt::Key_Return);
    EXPECT_FALSE(second->sheet()->isVisible());
    EXPECT_EQ(kept(), QStringLiteral("staple"));

    // Escape leaves everything as it was.
    MasterPasswordViewController *third = present();
    QTest::keyClicks(third->currentPassword, QStringLiteral("staple"));
    QTest::keyClicks(third->newPassword, QStringLiteral("battery"));
    QTest::keyClicks(third->repeatedPassword, QStringLiteral("battery"));
    // All fields hold a valid change by now, so Escape alone is what keeps "battery" from being
    // stored.
    QTest::keyClick(third->repeatedPassword, Qt::Key_Escape);
    EXPECT_FALSE(third->sheet()->isVisible());
    EXPECT_EQ(kept(), QStringLiteral("staple"));
}

// Two ways to fail: a locked store already fails at reading the current password, while one that
// refuses writes gets as far as saving. The first line of the alert names the step, the second
// gives the store's error code with its meaning.
TEST_F(SecurityPane, AStoreThatCannotBeReadOrWrittenStopsTheChangeWithItsError) {
    const struct {
        const char *name;
        // Called once the sheet is open and filled in, so opening it still works with a healthy
        // store. The first lambda looks up the fixture's store when it runs and so breaks the one
        // made for its own row.
        std::function<void()> breakStore;
        QString alert;
    } cases[] = {
        {"locked", [&] { store->setFailure(SecretStore::interactionNotAllowed); },
         QStringLiteral("The master password cannot be read\nUnhandled keychain error: -25308 (the secret store is locked)")},
        {"refusing writes", [] { SecretStore::setShared(std::make_shared<RefusingWrites>()); },
         QStringLiteral("The master password cannot be saved\nUnhandled keychain error: -25293 (the secret store refused access)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The row before has left a broken store behind, either failing or replaced as the shared
        // one, so both pointers are set anew.
        store = std::make_shared<MemorySecretStore>();
        SecretStore::setShared(store);
        UserDefaultsManagement::setMasterPasswordHint(QStringLiteral("old hint"));
        MasterPasswordViewController *sheet = this->sheet(QString(), QStringLiteral("horse"), QStringLiteral("horse"),
                                                          QStringLiteral("new hint"));
        c.breakStore();
        AlertAnswerer alerts;
        QTest::mouseClick(sheet->changeButton, Qt::LeftButton);
        EXPECT_EQ(alerts.texts, QStringList{c.alert});
        EXPECT_TRUE(sheet->sheet()->isVisible());
        EXPECT_EQ(UserDefaultsManagement::masterPasswordHint(), QStringLiteral("old hint"));
    }
}

// Once against the desktop's real keyring on a private session bus, also locked.
class SecurityPaneKeyring : public ::testing::Test {
protected:
    // The keyring runs once a process, until the application goes: the secret service's bus
    // connection ends the process when its bus goes away, and the keyring stays locked.
    static void SetUpTestSuite() {
        // exchange() returns the former value: false on the first call, which goes on to start the
        // keyring, and true on a repeat of the suite, which returns at once.
        if (std::exchange(started, true))
            return;
        setupError = keyring.start();
        // qAddPostRoutine() takes a plain function pointer, so the lambda can capture nothing; it
        // reaches the keyring because that is static.
        qAddPostRoutine([] { keyring.stop(); });
    }
    void SetUp() override {
        // A machine without the keyring skips the test, whereas a keyring that is there but did
        // not start makes it fail.
        if (keyring.missing())
            GTEST_SKIP() << setupError;
        ASSERT_TRUE(setupError.empty()) << setupError;
        // Set by the first run that gets this far. When the suite is repeated in one process the
        // keyring is still locked, so the test could not save its first password.
        if (std::exchange(ran, true))
            GTEST_SKIP() << "the keyring was locked by the run before, and only the user unlocks it";
        SecretStore::setShared(nullptr); // the libsecret backend
    }

    // Static, because googletest makes a new fixture object for each test while the keyring and
    // these flags have to last as long as the process.
    static inline PrivateKeyring keyring;
    static inline std::string setupError;
    static inline bool started = false;
    static inline bool ran = false;
};

TEST_F(SecurityPaneKeyring, TheSheetKeepsThePasswordInTheKeyringAndALockedOneSaysSo) {
    const auto prefs = PrefsTestSupport::openSettings(PrefsViewController::securityTab);
    auto *pane = PrefsTestSupport::paneOf<PreferencesSecurityViewController>(*prefs, PrefsViewController::securityTab);
    // Presses the button, fills in a new sheet and confirms it. The sheet is returned so the
    // caller can tell a change, which closes it, from a failure, which leaves it open.
    const auto change = [&](const QString &current, const QString &next) {
        QTest::mouseClick(pane->masterPassword, Qt::LeftButton);
        MasterPasswordViewController *sheet = pane->masterPasswordSheet();
        QTest::keyClicks(sheet->currentPassword, current);
        QTest::keyClicks(sheet->newPassword, next);
        QTest::keyClicks(sheet->repeatedPassword, next);
        QTest::mouseClick(sheet->changeButton, Qt::LeftButton);
        return sheet;
    };
    {
        // Kept to this block, so that the answerer for the second attempt starts with an empty
        // list and is the one to answer then.
        AlertAnswerer alerts;
        EXPECT_FALSE(change(QString(), QStringLiteral("correct horse"))->sheet()->isVisible());
        EXPECT_TRUE(alerts.texts.isEmpty());
        EXPECT_EQ(kept(), QStringLiteral("correct horse"));
    }
    // An empty string means that locking worked. The test stops here otherwise, since the rest
    // makes sense just with a locked keyring.
    ASSERT_EQ(keyring.lockLogin(), std::string());
    AlertAnswerer alerts;
    // The current password given here is wrong, but a locked keyring cannot be compared with. The
    // alert has to speak of reading and not of a mismatch.
    EXPECT_TRUE(change(QStringLiteral("anything"), QStringLiteral("battery staple"))->sheet()->isVisible());
    ASSERT_EQ(alerts.texts.size(), 1);
    EXPECT_TRUE(alerts.texts.first().startsWith(QStringLiteral("The master password cannot be read\n")));
    // A loose match on one word, because the rest of the message depends on what the real secret
    // service reports.
    EXPECT_TRUE(alerts.texts.first().contains(QStringLiteral("locked"))) << alerts.texts.first().toStdString();
}
