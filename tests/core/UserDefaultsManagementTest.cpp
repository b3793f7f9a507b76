/*
 * Checks how UserDefaultsManagement turns raw stored JSON values into typed settings and back,
 * including its fallbacks, migrations and secrets. Most tests write a raw value with put, call a
 * getter, then call a setter and look at the raw value again with stored, so the file format is
 * pinned as well as the API. The settings functions are static and share process-wide stores, so
 * the fixture empties these before each test, and some tests call SetUp again halfway to start
 * afresh. Simple settings are covered by tables with one row per key, while settings with side
 * effects have their own tests, where the order of calls matters. Secrets go to an in-memory store
 * that can be told to fail, which shows what happens to an old clear-text value when it cannot be
 * moved.
 */
#include "core/KeychainConfiguration.h"
#include "core/KeychainPasswordItem.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "platform/MemorySecretStore.h"
#include "platform/StandardFolders.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

using UDM = UserDefaultsManagement;

// GoogleTest finds this by argument-dependent lookup, so it stays in the global namespace beside
// QString and outside the unnamed namespace below. Without it a failed comparison would print a
// text as a list of characters. The quotes make an empty text visible.
void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Selects the store a table row works on. The group store has no entry here, so tests that need it
// call KeyValueStore::groupDefaults() directly.
enum class Store { defaults, global };

// Returns a reference to the shared store itself, so a write through it is what the next UDM
// getter sees.
KeyValueStore &storeOf(Store store) {
    return store == Store::defaults ? KeyValueStore::userDefaults() : KeyValueStore::global();
}

// Writes past the typed setters, which lets a test store a value of the wrong kind, such as a text
// under a boolean key.
void put(const QString &key, const QJsonValue &value, Store store = Store::defaults) {
    storeOf(store).setValue(key, value);
}

// Reads the raw value with no default applied. A missing key gives nullopt, so a test can tell
// "never written" from "written with the default value", which the typed getters hide.
std::optional<QJsonValue> stored(const QString &key, Store store = Store::defaults) {
    return storeOf(store).value(key);
}

// Turns nullopt into an invalid QVariant, so optional and plain results fit in one table column.
// An optional that holds an empty text still gives a valid QVariant, so "absent" and "empty" stay
// different: the "font" rows rely on this.
template <class T>
QVariant opt(const std::optional<T> &value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

// Adds the type name because two results can print alike yet differ in type, such as the text 3
// and the number 3.
std::string describe(const QVariant &value) {
    return value.isValid() ? value.toString().toStdString() + " (" + value.typeName() + ")" : "absent";
}

// The value is wrapped in an array because a QJsonDocument holds an array or an object, not a bare
// value. The output keeps the JSON kind visible: the text 2 prints as ["2"] and the number as [2].
std::string describe(const std::optional<QJsonValue> &value) {
    if (!value)
        return "absent";
    return QJsonDocument(QJsonArray{*value}).toJson(QJsonDocument::Compact).toStdString();
}

// Gives each test empty stores and a secret store of its own. Since the settings are process-wide,
// a test that skipped this would see the values left by the one before.
class UserDefaultsManagementTest : public ::testing::Test {
protected:
    // Also called by hand inside some tests to get a second clean start. It must therefore reset
    // everything those tests change: the three key-value stores, the secret store and the skip
    // flag.
    void SetUp() override {
        KeyValueStore::userDefaults().removeAll();
        KeyValueStore::global().removeAll();
        KeyValueStore::groupDefaults().removeAll();
        // A new object rather than an emptied one, so a failure set on the previous store is gone
        // along with its items.
        secrets = std::make_shared<MemorySecretStore>();
        SecretStore::setShared(secrets);
        // The migration test expects this flag to read false unless the migration itself has just
        // turned it on, so it is reset together with the stores.
        UDM::setSkipNoteCacheOnce(false);
    }
    // Undoes the setShared call of SetUp, so the memory store of a finished test does not stay
    // installed.
    void TearDown() override { SecretStore::setShared(nullptr); }

    // The same object that SetUp installs as the shared store. It is kept under its concrete type
    // so that tests can call setFailure and count on it while UDM uses it from the other side.
    std::shared_ptr<MemorySecretStore> secrets;
};

// One boolean setting. The accessors are plain function pointers, which works because the UDM
// functions are static.
struct FlagRow {
    const char *key;
    bool (*get)();
    void (*set)(bool);
    bool defaultValue;
    // Left out by the rows that use the user defaults; of the flags, sortDirection is the one that
    // names the global store.
    Store store = Store::defaults;
};

// Ties each stored key to its accessors. The key is the name used in the file and can differ from
// the method name: "isUseHorizontalMode" belongs to horizontalOrientation, "fontsize"-style
// spellings included. Changing a key here and in UDM would make values that users have already
// stored unreadable. A key may appear once only, because the test leaves the opposite of the
// default behind and a second row would then fail its first check.
const FlagRow kFlags[] = {
    {"hideMarkdownSyntax", UDM::hideMarkdownSyntax, UDM::setHideMarkdownSyntax, true},
    {"codeBlockHighlight", UDM::codeBlockHighlight, UDM::setCodeBlockHighlight, true},
    {"inlineTags", UDM::inlineTags, UDM::setInlineTags, true},
    {"clickableLinks", UDM::clickableLinks, UDM::setClickableLinks, false},
    {"autocloseBrackets", UDM::autocloseBrackets, UDM::setAutocloseBrackets, false},
    {"focusInEditorOnNoteSelect", UDM::focusInEditorOnNoteSelect, UDM::setFocusInEditorOnNoteSelect, false},
    {"allowsNonContiguousLayout", UDM::nonContiguousLayout, UDM::setNonContiguousLayout, true},
    {"autoInsertHeader", UDM::autoInsertHeader, UDM::setAutoInsertHeader, true},
    {"searchHighlighting", UDM::searchHighlight, UDM::setSearchHighlight, true},
    {"mathJaxPreview", UDM::mathJaxPreview, UDM::setMathJaxPreview, false},
    {"continuousSpellChecking", UDM::continuousSpellChecking, UDM::setContinuousSpellChecking, false},
    {"grammarChecking", UDM::grammarChecking, UDM::setGrammarChecking, false},
    {"smartInsertDelete", UDM::smartInsertDelete, UDM::setSmartInsertDelete, false},
    {"automaticSpellingCorrection", UDM::automaticSpellingCorrection, UDM::setAutomaticSpellingCorrection, false},
    {"automaticQuoteSubstitution", UDM::automaticQuoteSubstitution, UDM::setAutomaticQuoteSubstitution, false},
    {"automaticDataDetection", UDM::automaticDataDetection, UDM::setAutomaticDataDetection, false},
    {"automaticLinkDetection", UDM::automaticLinkDetection, UDM::setAutomaticLinkDetection, false},
    {"automaticTextReplacement", UDM::automaticTextReplacement, UDM::setAutomaticTextReplacement, false},
    {"automaticDashSubstitution", UDM::automaticDashSubstitution, UDM::setAutomaticDashSubstitution, false},
    {"isUseHorizontalMode", UDM::horizontalOrientation, UDM::setHorizontalOrientation, false},
    {"fullScreen", UDM::fullScreen, UDM::setFullScreen, false},
    {"hidePreview", UDM::hidePreview, UDM::setHidePreview, false},
    {"hidePreviewImages", UDM::hidePreviewImages, UDM::setHidePreviewImages, false},
    {"hideDate", UDM::hideDate, UDM::setHideDate, false},
    {"firstLineAsTitle", UDM::firstLineAsTitle, UDM::setFirstLineAsTitle, false},
    {"hideCounters", UDM::hideCounters, UDM::setHideCounters, false},
    {"sidebarVisibilityInbox", UDM::sidebarVisibilityInbox, UDM::setSidebarVisibilityInbox, true},
    {"sidebarVisibilityNotes", UDM::sidebarVisibilityNotes, UDM::setSidebarVisibilityNotes, true},
    {"sidebarVisibilityTodo", UDM::sidebarVisibilityTodo, UDM::setSidebarVisibilityTodo, true},
    {"sidebarVisibilityTrash", UDM::sidebarVisibilityTrash, UDM::setSidebarVisibilityTrash, true},
    {"sidebarVisibilityUntagged", UDM::sidebarVisibilityUntagged, UDM::setSidebarVisibilityUntagged, true},
    {"showSubfolderNotes", UDM::showSubfolderNotes, UDM::setShowSubfolderNotes, true},
    {"sortDirection", UDM::sortDirection, UDM::setSortDirection, true, Store::global},
    {"showDockIcon", UDM::showDockIcon, UDM::setShowDockIcon, true},
    {"showInMenuBar", UDM::showInMenuBar, UDM::setShowInMenuBar, true},
    {"hideOnDeactivate", UDM::hideOnDeactivate, UDM::setHideOnDeactivate, false},
    {"iCloudDrive", UDM::iCloudDrive, UDM::setICloudDrive, true},
    {"useTextBundleToStoreDates", UDM::useTextBundleMetaToStoreDates, UDM::setUseTextBundleMetaToStoreDates, false},
    {"automaticConflictsResolution", UDM::automaticConflictsResolution, UDM::setAutomaticConflictsResolution, false},
    {"crashedLastTime", UDM::crashedLastTime, UDM::setCrashedLastTime, true},
    {"isFirstLaunch", UDM::isFirstLaunch, UDM::setIsFirstLaunch, true},
    {"welcome2026", UDM::showWelcome, UDM::setShowWelcome, true},
    {"separateRepo", UDM::separateRepo, UDM::setSeparateRepo, false},
    {"backupManually", UDM::backupManually, UDM::setBackupManually, true},
    {"askCommitMessage", UDM::askCommitMessage, UDM::setAskCommitMessage, false},
    {"customWebServer", UDM::customWebServer, UDM::setCustomWebServer, false},
    {"lockOnSleep", UDM::lockOnSleep, UDM::setLockOnSleep, true},
    {"lockOnScreenActivated", UDM::lockOnScreenActivated, UDM::setLockOnScreenActivated, true},
    {"lockAfterUserSwitch", UDM::lockOnUserSwitch, UDM::setLockOnUserSwitch, true},
    {"shouldFocusSearchOnESCKeyDown", UDM::shouldFocusSearchOnESCKeyDown, UDM::setShouldFocusSearchOnESCKeyDown, true},
    {"textMatchAutoSelection", UDM::textMatchAutoSelection, UDM::setTextMatchAutoSelection, false},
};

// Takes each flag through three states: absent, holding another kind of value, and written by its
// own setter.
TEST_F(UserDefaultsManagementTest, FlagsReadTheirDefaultsOtherKindsAsDefaultAndWriteBooleans) {
    for (const FlagRow &row : kFlags) {
        SCOPED_TRACE(row.key);
        const QString key = QString::fromLatin1(row.key);
        EXPECT_EQ(row.get(), row.defaultValue);
        // None of these may be converted to a boolean. For a flag whose default is false, the text
        // "true" and the number 1 must not switch it on; for one whose default is true, the empty
        // list must not switch it off.
        for (const QJsonValue &other : {QJsonValue(QStringLiteral("true")), QJsonValue(1), QJsonValue(QJsonArray())}) {
            put(key, other, row.store);
            EXPECT_EQ(row.get(), row.defaultValue);
        }
        // Writes the opposite of the default, so the value read back cannot come from the
        // fallback. With a default of true, false has to be stored and read.
        row.set(!row.defaultValue);
        EXPECT_EQ(stored(key, row.store), QJsonValue(!row.defaultValue));
        EXPECT_EQ(row.get(), !row.defaultValue);
    }
}

// One integer setting from the user defaults; unlike FlagRow it names no store.
struct NumberRow {
    const char *key;
    int (*get)();
    void (*set)(int);
    int defaultValue;
};

// The defaults that apply when the key is absent or holds something other than a whole number.
// maxChildDirs differs from the rest in that its default, 200, is also its lower limit.
const NumberRow kWholeNumbers[] = {
    {"codeFontSize", UDM::codeFontSize, UDM::setCodeFontSize, 14},
    {"fontsize", UDM::fontSize, UDM::setFontSize, 14},
    {"previewFontSize", UDM::previewFontSize, UDM::setPreviewFontSize, 11},
    {"dockIcon", UDM::dockIcon, UDM::setDockIcon, 0},
    {"snapshotsInterval", UDM::snapshotsInterval, UDM::setSnapshotsInterval, 1},
    {"snapshotsIntervalMinutes", UDM::snapshotsIntervalMinutes, UDM::setSnapshotsIntervalMinutes, 5},
    {"pullInterval", UDM::pullInterval, UDM::setPullInterval, 10},
    {"sftpPort", UDM::sftpPort, UDM::setSftpPort, 22},
    {"maxChildDirs", UDM::maxChildDirs, UDM::setMaxChildDirs, 200},
};

// A whole-number setting accepts a JSON number without a fraction that fits an int, and treats
// everything else as if the key were absent.
TEST_F(UserDefaultsManagementTest, WholeNumbersReadOnlyWholeNumbers) {
    for (const NumberRow &row : kWholeNumbers) {
        SCOPED_TRACE(row.key);
        const QString key = QString::fromLatin1(row.key);
        EXPECT_EQ(row.get(), row.defaultValue);
        // Four ways to be refused: a text, a fraction, a boolean, and a whole number too large for
        // a 32-bit int. 2.5 has to give the default, not 2.
        for (const QJsonValue &other : {QJsonValue(QStringLiteral("7")), QJsonValue(2.5), QJsonValue(true),
                                        QJsonValue(5e12)}) {
            put(key, other);
            EXPECT_EQ(row.get(), row.defaultValue) << describe(std::optional(other));
        }
        // 700 is above the lower limit of maxChildDirs, so the same number can be expected back
        // from every row.
        row.set(700);
        EXPECT_EQ(stored(key), QJsonValue(700));
        EXPECT_EQ(row.get(), 700);
        put(key, 9.0); // a real number without fraction is a whole number
        // 9 lies below the limit of maxChildDirs, so that getter answers 200. The std::string is
        // needed for the comparison: == between two char pointers would compare addresses, not
        // text.
        EXPECT_EQ(row.get(), row.key == std::string("maxChildDirs") ? 200 : 9);
    }
}

// One text setting whose getter returns a plain QString, so an absent key has to give a default
// rather than nullopt.
struct TextRow {
    const char *key;
    QString (*get)();
    void (*set)(const QString &);
    const char *defaultValue;
};

// Texts for which an empty stored value is a valid choice. externalEditorApp is not listed here
// because there an empty text falls back to the default; it has its rows further down.
const TextRow kTexts[] = {
    {"codeFont", UDM::codeFontName, UDM::setCodeFontName, "Source Code Pro"},
    {"italicKeyed", UDM::italic, UDM::setItalic, "*"},
    {"boldKeyed", UDM::bold, UDM::setBold, "__"},
    {"noteExtension", UDM::noteExtension, UDM::setNoteExtension, "markdown"},
    {"sftpHost", UDM::sftpHost, UDM::setSftpHost, ""},
    {"sftpUsername", UDM::sftpUsername, UDM::setSftpUsername, ""},
    {"masterPasswordHint", UDM::masterPasswordHint, UDM::setMasterPasswordHint, ""},
};

// For these keys the default replaces a missing or non-text value, but not an empty text.
TEST_F(UserDefaultsManagementTest, TextsWithDefaultKeepEvenTheEmptyText) {
    for (const TextRow &row : kTexts) {
        SCOPED_TRACE(row.key);
        const QString key = QString::fromLatin1(row.key);
        EXPECT_EQ(row.get(), QString::fromUtf8(row.defaultValue));
        put(key, 5);
        EXPECT_EQ(row.get(), QString::fromUtf8(row.defaultValue));
        // Stored as an empty text, which must be returned as it is: "codeFont" then reads as empty
        // and not as "Source Code Pro". A null and an empty QString compare equal, so the check
        // below accepts either.
        put(key, QString());
        EXPECT_EQ(row.get(), QString());
        row.set(QStringLiteral("x y"));
        EXPECT_EQ(stored(key), QJsonValue(QStringLiteral("x y")));
        EXPECT_EQ(row.get(), QStringLiteral("x y"));
    }
}

// Everything else, one row per key (and per stored value that matters): what is stored, what reads.
struct KindRow {
    // Used only in the failure message, to name the setting in words.
    const char *what;
    const char *key;
    std::optional<QJsonValue> value; // nullopt: the key is absent
    // Wraps getters of different return types behind one signature, so that a single loop can run
    // them all.
    std::function<QVariant()> read;
    // An invalid QVariant here means that the getter must return nullopt.
    QVariant expected;
    Store store = Store::defaults;
};

// Builds a location the way the store encodes it. A plain JSON text with the same address is not
// accepted as a location, which the third "trashKey" row checks.
QJsonValue url(const char *text) {
    return KeyValueStore::urlValue(QUrl(QString::fromLatin1(text)));
}

// One table for the settings that follow rules of their own: optional values, folder texts,
// locations, dates, lists and enumerations.
TEST_F(UserDefaultsManagementTest, EveryOtherKindReadsByItsRule) {
    const auto absent = std::nullopt;
    const QUrl fileUrl(QStringLiteral("file:///tmp/x"));
    // Carries milliseconds on purpose, so a date that lost its fraction of a second on the way
    // through the store would not compare equal.
    const QDateTime when = QDateTime::fromString(QStringLiteral("2025-03-04T05:06:07.008Z"), Qt::ISODateWithMs);
    // These helpers turn a getter into a function that returns a QVariant. They capture the
    // function pointer by value, so the result stays valid after the helper has returned.
    const auto real = [](double (*get)()) { return [get] { return QVariant(get()); }; };
    const auto optionalText = [](std::optional<QString> (*get)()) { return [get] { return opt(get()); }; };
    const auto optionalUrl = [](std::optional<QUrl> (*get)()) { return [get] { return opt(get()); }; };
    const auto optionalBytes = [](std::optional<QByteArray> (*get)()) { return [get] { return opt(get()); }; };
    const auto optionalInt = [](std::optional<int> (*get)()) { return [get] { return opt(get()); }; };
    // Casts the result to int, so enumerations and numbers can share the table. The expected
    // column casts its enumerators in the same way.
    const auto number = [](auto get) { return [get] { return QVariant(static_cast<int>(get())); }; };

    // Neighbouring rows with the same key show where a rule changes. A line spacing of 2.7 is cut
    // to 2.0, while a sidebar width of 251.5 is refused and gives 150. indentUsing converts the
    // text "1" to 1, but cellSpacing ignores "12" and gives 33. Folder texts gain a trailing slash
    // when read, so "/var/www" becomes "/var/www/". Enumerations match by exact name or by known
    // number, so "GitHub" and a storage type of 4 fall back. maxChildDirs raises 50 to 200 and
    // keeps 201, and a stored allowTouchID of true still reads as false.
    const std::vector<KindRow> rows = {
        // real numbers
        {"line height", "lineHeightMultipleKey", absent, real(UDM::lineHeightMultiple), 1.4},
        {"line height", "lineHeightMultipleKey", QJsonValue(2), real(UDM::lineHeightMultiple), 2.0},
        {"line height", "lineHeightMultipleKey", QJsonValue("2"), real(UDM::lineHeightMultiple), 1.4},
        {"line width", "lineWidth", absent, real(UDM::lineWidth), 1000.0},
        {"margin", "marginSize", absent, real(UDM::marginSize), 20.0},
        {"image width", "imagesWidthKey", absent, real(UDM::imagesWidth), 450.0},
        {"image width", "imagesWidthKey", QJsonValue(true), real(UDM::imagesWidth), 450.0},
        {"line spacing", "lineSpacingEditor", absent, real(UDM::editorLineSpacing), 4.0},
        {"line spacing", "lineSpacingEditor", QJsonValue(2.7), real(UDM::editorLineSpacing), 2.0},
        {"line spacing", "lineSpacingEditor", QJsonValue(6.5), real(UDM::editorLineSpacing), 6.0},
        // pane widths: whole numbers read as reals
        {"sidebar", "realSidebarSize", absent, real(UDM::sidebarTableWidth), 150.0},
        {"sidebar", "realSidebarSize", QJsonValue(251), real(UDM::sidebarTableWidth), 251.0},
        {"sidebar", "realSidebarSize", QJsonValue(251.5), real(UDM::sidebarTableWidth), 150.0},
        {"note list", "sidebarSize", absent, real(UDM::notesTableWidth), 300.0},
        // counted number
        {"cell spacing", "cellSpacing", absent, number(UDM::cellSpacing), 33},
        {"cell spacing", "cellSpacing", QJsonValue(12.9), number(UDM::cellSpacing), 12},
        {"cell spacing", "cellSpacing", QJsonValue("12"), number(UDM::cellSpacing), 33},
        // platform whole number: 0 when absent or not convertible
        {"indent", "indentUsing", absent, number(UDM::indentUsing), 0},
        {"indent", "indentUsing", QJsonValue(3), number(UDM::indentUsing), 3},
        {"indent", "indentUsing", QJsonValue(2.9), number(UDM::indentUsing), 2},
        {"indent", "indentUsing", QJsonValue("1"), number(UDM::indentUsing), 1},
        {"indent", "indentUsing", QJsonValue("tabs"), number(UDM::indentUsing), 0},
        // optional whole numbers
        {"screen x", "lastScreenX", absent, optionalInt(UDM::lastScreenX), QVariant()},
        {"screen x", "lastScreenX", QJsonValue(-40), optionalInt(UDM::lastScreenX), -40},
        {"screen y", "lastScreenY", QJsonValue(1.5), optionalInt(UDM::lastScreenY), QVariant()},
        {"sidebar item", "lastSidebarItem", absent, optionalInt(UDM::lastSidebarItem), QVariant()},
        {"sidebar item", "lastSidebarItem", QJsonValue(9), optionalInt(UDM::lastSidebarItem), 9},
        // optional real
        {"cell origin", "cellFrameOriginY", absent, [] { return opt(UDM::cellViewFrameOriginY()); }, QVariant()},
        {"cell origin", "cellFrameOriginY", QJsonValue(3.25), [] { return opt(UDM::cellViewFrameOriginY()); }, 3.25},
        {"cell origin", "cellFrameOriginY", QJsonValue("3"), [] { return opt(UDM::cellViewFrameOriginY()); }, QVariant()},
        // non-empty text with default
        {"editor", "externalEditorApp", absent, [] { return QVariant(UDM::externalEditor()); }, "xdg-open"},
        {"editor", "externalEditorApp", QJsonValue(""), [] { return QVariant(UDM::externalEditor()); }, "xdg-open"},
        {"editor", "externalEditorApp", QJsonValue("gedit"), [] { return QVariant(UDM::externalEditor()); }, "gedit"},
        // optional text, optional non-empty text
        {"font", "font", absent, optionalText(UDM::fontName), QVariant()},
        {"font", "font", QJsonValue(""), optionalText(UDM::fontName), QString()},
        {"font", "font", QJsonValue(3), optionalText(UDM::fontName), QVariant()},
        {"commit message", "lastCommitMessage", absent, optionalText(UDM::lastCommitMessage), QVariant()},
        {"commit message", "lastCommitMessage", QJsonValue(""), optionalText(UDM::lastCommitMessage), QVariant()},
        {"commit message", "lastCommitMessage", QJsonValue("m"), optionalText(UDM::lastCommitMessage), "m"},
        {"origin", "gitOrigin", absent, optionalText(UDM::gitOrigin), QVariant()},
        {"origin", "gitOrigin", QJsonValue(""), optionalText(UDM::gitOrigin), QVariant()},
        {"old upload key", "uploadKey", absent, optionalText(UDM::deprecatedUploadKey), QVariant()},
        {"old upload key", "uploadKey", QJsonValue("k"), optionalText(UDM::deprecatedUploadKey), "k"},
        // folder texts
        {"sftp path", "sftpPath", absent, optionalText(UDM::sftpPath), QVariant()},
        {"sftp path", "sftpPath", QJsonValue(""), optionalText(UDM::sftpPath), QVariant()},
        {"sftp path", "sftpPath", QJsonValue("/var/www"), optionalText(UDM::sftpPath), "/var/www/"},
        {"sftp path", "sftpPath", QJsonValue("/var/www/"), optionalText(UDM::sftpPath), "/var/www/"},
        {"sftp web", "sftpWeb", QJsonValue("https://x.example"), optionalText(UDM::sftpWeb), "https://x.example/"},
        // locations
        {"trash", "trashKey", absent, optionalUrl(UDM::trashURL), QVariant()},
        {"trash", "trashKey", url("file:///tmp/x"), optionalUrl(UDM::trashURL), fileUrl},
        {"trash", "trashKey", QJsonValue("file:///tmp/x"), optionalUrl(UDM::trashURL), QVariant()},
        {"last folder", "lastProjectUrl", absent, optionalUrl(UDM::lastProjectURL), QVariant()},
        {"last note", "lastSelectedPath", url("file:///tmp/x"), optionalUrl(UDM::lastSelectedURL), fileUrl},
        // bytes
        {"sftp keys", "sftpKeysAccessData", absent, optionalBytes(UDM::sftpAccessData), QVariant()},
        {"uploads", "sftpUploadBookmarksData", absent, optionalBytes(UDM::sftpUploadBookmarksData), QVariant()},
        {"api ids", "apiBookmarksData", absent, optionalBytes(UDM::apiBookmarksData), QVariant()},
        // point in time
        {"news", "lastNews", absent, [] { return opt(UDM::lastNews()); }, QVariant()},
        {"news", "lastNews", KeyValueStore::dateValue(when), [] { return opt(UDM::lastNews()); }, when},
        {"news", "lastNews", QJsonValue("2025-03-04"), [] { return opt(UDM::lastNews()); }, QVariant()},
        // list of texts
        {"searches", "recentSearches", absent, [] { return opt(UDM::recentSearches()); }, QVariant()},
        {"searches", "recentSearches", QJsonArray{"a", "b"}, [] { return opt(UDM::recentSearches()); },
         QStringList{"a", "b"}},
        {"searches", "recentSearches", QJsonArray{"a", 1}, [] { return opt(UDM::recentSearches()); }, QVariant()},
        // kinds by name
        {"theme", "codeTheme2025", absent, number(UDM::codeTheme), int(EditorTheme::atomOne)},
        {"theme", "codeTheme2025", QJsonValue("github"), number(UDM::codeTheme), int(EditorTheme::github)},
        {"theme", "codeTheme2025", QJsonValue("GitHub"), number(UDM::codeTheme), int(EditorTheme::atomOne)},
        {"theme", "codeTheme2025", QJsonValue("atom-one"), number(UDM::codeTheme), int(EditorTheme::atomOne)},
        {"sort", "sortBy", absent, number(UDM::sort), int(SortBy::modificationDate), Store::global},
        {"sort", "sortBy", QJsonValue("title"), number(UDM::sort), int(SortBy::title), Store::global},
        {"sort", "sortBy", QJsonValue("size"), number(UDM::sort), int(SortBy::modificationDate), Store::global},
        {"sort", "sortBy", QJsonValue(3), number(UDM::sort), int(SortBy::modificationDate), Store::global},
        // kinds by number
        {"appearance", "appearanceType2025", absent, number(UDM::appearanceType), int(AppearanceType::System)},
        {"appearance", "appearanceType2025", QJsonValue(2), number(UDM::appearanceType), int(AppearanceType::Dark)},
        {"appearance", "appearanceType2025", QJsonValue(7), number(UDM::appearanceType), int(AppearanceType::System)},
        {"appearance", "appearanceType2025", QJsonValue("1"), number(UDM::appearanceType), int(AppearanceType::System)},
        {"storage kind", "storageType", absent, number(UDM::storageType), int(StorageType::none)},
        {"storage kind", "storageType", QJsonValue(3), number(UDM::storageType), int(StorageType::custom)},
        {"storage kind", "storageType", QJsonValue(4), number(UDM::storageType), int(StorageType::none)},
        {"storage kind", "storageType", QJsonValue(-1), number(UDM::storageType), int(StorageType::none)},
        {"container", "noteContainer", absent, number(UDM::fileContainer), int(NoteContainer::none)},
        {"container", "noteContainer", QJsonValue(0), number(UDM::fileContainer), int(NoteContainer::none)},
        {"container", "noteContainer", QJsonValue(2), number(UDM::fileContainer), int(NoteContainer::textBundle)},
        {"container", "noteContainer", QJsonValue(5), number(UDM::fileContainer), int(NoteContainer::none)},
        {"container", "noteContainer", QJsonValue("2"), number(UDM::fileContainer), int(NoteContainer::none)},
        {"naming", "naming", absent, number(UDM::naming), int(SettingsFilesNaming::autoRename)},
        {"naming", "naming", QJsonValue(3), number(UDM::naming), int(SettingsFilesNaming::date)},
        {"naming", "naming", QJsonValue(6), number(UDM::naming), int(SettingsFilesNaming::autoRename)},
        // derived rules
        {"child dirs", "maxChildDirs", QJsonValue(50), number(UDM::maxChildDirs), 200},
        {"child dirs", "maxChildDirs", QJsonValue(201), number(UDM::maxChildDirs), 201},
        {"child dirs", "maxChildDirs", QJsonValue(1000), number(UDM::maxChildDirs), 1000},
        {"touch id", "allowTouchID", QJsonValue(true), [] { return QVariant(UDM::allowTouchID()); }, false},
        {"file format", "noteType", QJsonValue(7), number(UDM::fileFormat), int(NoteType::Markdown)},
        {"language", "defaultLanguage", QJsonValue(14), number(UDM::defaultLanguage), 14},
        {"language", "defaultLanguage", QJsonValue(42), number(UDM::defaultLanguage), 42},
        {"sftp password", "sftpPassword", absent, [] { return QVariant(UDM::sftpPassword()); }, QString()},
        {"sftp password", "sftpPassword", QJsonValue(5), [] { return QVariant(UDM::sftpPassword()); }, QString()},
        {"sftp passphrase", "sftpPassphrase", absent, [] { return QVariant(UDM::sftpPassphrase()); }, QString()},
    };
    // Rows run in one test without a reset in between, so a value written for one key is still
    // there while later keys are read.
    for (const KindRow &row : rows) {
        const QString key = QString::fromLatin1(row.key);
        // Sets up the row's own key either way. Without the removal, an "absent" row placed after
        // a row with the same key would read that row's value.
        if (row.value)
            put(key, *row.value, row.store);
        else
            storeOf(row.store).remove(key);
        // Read once and kept, so the value compared and the value printed are the same even for
        // getters that change the store.
        const QVariant actual = row.read();
        EXPECT_EQ(actual, row.expected) << row.what << ": " << row.key << " holding " << describe(row.value)
                                        << " read " << describe(actual) << ", expected " << describe(row.expected);
    }
}

// What each kind of writer leaves in its store.
TEST_F(UserDefaultsManagementTest, WritersStoreTheirKind) {
    // A writer together with the raw value it has to leave behind.
    struct Row {
        const char *key;
        std::function<void()> write;
        // nullopt means that the writer must remove the key, not store an empty value.
        std::optional<QJsonValue> expected;
        Store store = Store::defaults;
    };
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/srv/notes"));
    // Pane widths are cut towards zero: 251.6 becomes 251, and -3.7 becomes -3 where rounding down
    // would give -4. Line height and line spacing pass through single precision, so the stored
    // number is 1.4f widened to double, while the cell origin keeps 0.1 in full. sftpPath is
    // stored without the trailing slash, which its reader adds. Passing nullopt removes the key.
    const std::vector<Row> rows = {
        {"realSidebarSize", [] { UDM::setSidebarTableWidth(251.6); }, QJsonValue(251)},
        {"sidebarSize", [] { UDM::setNotesTableWidth(180.9); }, QJsonValue(180)},
        {"sidebarSize", [] { UDM::setNotesTableWidth(-3.7); }, QJsonValue(-3)},
        {"lineHeightMultipleKey", [] { UDM::setLineHeightMultiple(1.4); }, QJsonValue(double(1.4f))},
        {"lineSpacingEditor", [] { UDM::setEditorLineSpacing(2.7); }, QJsonValue(double(2.7f))},
        {"cellFrameOriginY", [] { UDM::setCellViewFrameOriginY(0.1); }, QJsonValue(0.1)},
        {"cellFrameOriginY", [] { UDM::setCellViewFrameOriginY(std::nullopt); }, std::nullopt},
        {"lastScreenX", [] { UDM::setLastScreenX(12); }, QJsonValue(12)},
        {"lastScreenX", [] { UDM::setLastScreenX(std::nullopt); }, std::nullopt},
        {"noteContainer", [] { UDM::setFileContainer(NoteContainer::textBundleV2); }, QJsonValue(3)},
        {"naming", [] { UDM::setNaming(SettingsFilesNaming::altDate); }, QJsonValue(4)},
        {"noteType", [] { UDM::setFileFormat(NoteType::Markdown); }, QJsonValue(1)},
        {"codeTheme2025", [] { UDM::setCodeTheme(EditorTheme::solarized); }, QJsonValue("solarized")},
        {"appearanceType2025", [] { UDM::setAppearanceType(AppearanceType::Light); }, QJsonValue(1)},
        {"storageType", [] { UDM::setStorageType(StorageType::custom); }, QJsonValue(3)},
        {"sortBy", [] { UDM::setSort(SortBy::creationDate); }, QJsonValue("creationDate"), Store::global},
        {"sftpPath", [] { UDM::setSftpPath(QStringLiteral("/var/www")); }, QJsonValue("/var/www")},
        {"sftpPath", [] { UDM::setSftpPath(std::nullopt); }, std::nullopt},
        {"trashKey", [folder] { UDM::setTrashURL(folder); }, KeyValueStore::urlValue(folder)},
        {"trashKey", [] { UDM::setTrashURL(std::nullopt); }, std::nullopt},
        {"recentSearches", [] { UDM::setRecentSearches(QStringList{"x"}); }, QJsonArray{"x"}},
        {"recentSearches", [] { UDM::setRecentSearches(std::nullopt); }, std::nullopt},
        {"font", [] { UDM::setFontName(std::nullopt); }, std::nullopt},
        {"allowTouchID", [] { UDM::setAllowTouchID(true); }, QJsonValue(true)},
        {"defaultLanguage", [] { UDM::setDefaultLanguage(3); }, QJsonValue(3)},
    };
    for (const Row &row : rows) {
        const QString key = QString::fromLatin1(row.key);
        // Fills the key first, so a writer that does nothing fails the check, and a row that
        // expects no value proves a real removal.
        put(key, QStringLiteral("before"), row.store);
        row.write();
        EXPECT_EQ(stored(key, row.store), row.expected)
            << row.key << ": stored " << describe(stored(key, row.store)) << ", expected " << describe(row.expected);
    }
    // Writes and reads through the API alone: 180.9 is stored as 180 and comes back as 180.0.
    UDM::setNotesTableWidth(180.9);
    EXPECT_EQ(UDM::notesTableWidth(), 180.0);
    // The expected value has to be double(1.4f), about 1.39999998, because it is not equal to the
    // double 1.4.
    UDM::setLineHeightMultiple(1.4);
    EXPECT_EQ(UDM::lineHeightMultiple(), double(1.4f)); // read back widened from single precision
}

// Follows one storage folder from missing to usable. Each step builds on what the step before left
// in the store.
TEST_F(UserDefaultsManagementTest, StorageRootFallsBackWhileTheCustomFolderIsNotWritable) {
    const QString documents = StandardFolders::defaultStorageRoot();
    // Nothing stored: the Documents fallback, created, kind local.
    EXPECT_EQ(UDM::customStoragePath(), std::nullopt);
    // This call does more than read: it creates the folder and records the storage type, which the
    // next two checks look at. The rest of the test compares against this path, so a mismatch ends
    // the test here.
    ASSERT_EQ(UDM::storagePath(), documents);
    EXPECT_TRUE(QDir(documents).exists());
    EXPECT_EQ(stored(QStringLiteral("storageType")), QJsonValue(1));
    EXPECT_EQ(UDM::storageUrl(), QUrl::fromLocalFile(documents));
    EXPECT_FALSE(UDM::iCloudDocumentsContainer().has_value());

    // A custom folder that does not exist yet: not writable, the fallback, "storageUrl" kept.
    const QString custom = TestEnvironment::makeTempDir() + QStringLiteral("/Notes");
    // Only the parent folder exists at this point. The setter accepts the path all the same; it is
    // the getters that check the folder.
    UDM::setCustomStoragePath(custom);
    EXPECT_EQ(UDM::customStoragePath(), std::nullopt);
    EXPECT_EQ(UDM::storagePath(), documents);
    EXPECT_EQ(UDM::storageType(), StorageType::local);
    // The raw value has to survive the fallback, or a folder that is missing for a while, such as
    // one on an unmounted drive, would be forgotten for good.
    EXPECT_EQ(stored(QStringLiteral("storageUrl")), QJsonValue(custom));

    // Once writable it is used again, and the kind becomes custom.
    ASSERT_TRUE(QDir().mkpath(custom));
    // The path is read before the type because resolving the path records the type. No setter runs
    // in between: the switch from local to custom comes from the folder now being there.
    EXPECT_EQ(UDM::storagePath(), custom);
    EXPECT_EQ(UDM::storageType(), StorageType::custom);
}

// When a folder is moved or renamed, the stored path follows only if it names that same folder.
TEST_F(UserDefaultsManagementTest, UpdateCustomStoragePathOnlyFollowsTheStoredFolder) {
    struct Row {
        std::optional<QString> stored;
        const char *from;
        const char *to;
        std::optional<QString> expected;
    };
    // Paths are compared after cleaning: "/a/./notes/" and "/a/x/../notes" both come down to
    // "/a/notes", so the third row matches and stores "/b/notes" without its slash. With
    // "/c/notes" as the source nothing changes, and with no stored path none is created. Moving a
    // folder onto itself keeps the path.
    const Row rows[] = {
        {std::nullopt, "/a/notes", "/b/notes", std::nullopt},
        {QStringLiteral("/a/notes"), "/a/notes", "/b/notes", QStringLiteral("/b/notes")},
        {QStringLiteral("/a/./notes/"), "/a/x/../notes", "/b/notes/", QStringLiteral("/b/notes")},
        {QStringLiteral("/a/notes"), "/c/notes", "/b/notes", QStringLiteral("/a/notes")},
        {QStringLiteral("/a/notes"), "/a/notes", "/a/notes/", QStringLiteral("/a/notes")},
    };
    for (const Row &row : rows) {
        UDM::setCustomStoragePath(row.stored);
        UDM::updateCustomStoragePath(QUrl::fromLocalFile(QString::fromLatin1(row.from)),
                                     QUrl::fromLocalFile(QString::fromLatin1(row.to)));
        // Read raw, because customStoragePath() gives nullopt for a folder that is not writable
        // and these folders are not expected to exist.
        const auto value = stored(QStringLiteral("storageUrl"));
        EXPECT_EQ(value ? std::optional(value->toString()) : std::nullopt, row.expected) << row.from << " -> " << row.to;
    }
}

// The migration switches a title setting off once and records that in a marker key, so a user who
// turns the setting on again later keeps it.
TEST_F(UserDefaultsManagementTest, MigrateTitleDefaultRunsOncePerUser) {
    // Marker absent, "firstLineAsTitle" absent or true: turned off, caches skipped once.
    for (const std::optional<QJsonValue> &before : {std::optional<QJsonValue>(), std::optional(QJsonValue(true)),
                                                    std::optional(QJsonValue("yes"))}) {
        // Clears the marker and the skip flag left by the previous round; with the marker still
        // set the migration would do nothing.
        SetUp();
        if (before)
            put(QStringLiteral("firstLineAsTitle"), *before);
        UDM::migrateTitleDefault();
        EXPECT_EQ(stored(QStringLiteral("qelmFileNameTitleDefault")), QJsonValue(true));
        // Stored explicitly as false in all three rounds. The text "yes" is not a boolean false,
        // so it is treated like an absent or true value.
        EXPECT_EQ(stored(QStringLiteral("firstLineAsTitle")), QJsonValue(false));
        EXPECT_TRUE(UDM::skipNoteCacheOnce());
    }
    // Stored false: only the marker is written.
    SetUp();
    put(QStringLiteral("firstLineAsTitle"), false);
    UDM::migrateTitleDefault();
    EXPECT_EQ(stored(QStringLiteral("qelmFileNameTitleDefault")), QJsonValue(true));
    // The setting was off already, so the migration changes nothing that would call for skipping
    // the caches.
    EXPECT_FALSE(UDM::skipNoteCacheOnce());
    // Marker set: nothing changes, even with the setting on.
    put(QStringLiteral("firstLineAsTitle"), true);
    // There is no SetUp before this call: it relies on the marker written by the call above.
    UDM::migrateTitleDefault();
    EXPECT_EQ(stored(QStringLiteral("firstLineAsTitle")), QJsonValue(true));
    EXPECT_FALSE(UDM::skipNoteCacheOnce());
}

// A shortcut is stored as two keys, a code and a modifier, that are valid only together. The
// getter has three outcomes: the stored pair, the default pair, or no shortcut.
TEST_F(UserDefaultsManagementTest, ShortcutPairsReadDefaultsNoneOrTheStoredPair) {
    // One shortcut with both of its keys. The key names follow no common pattern ("quickNoteKey"
    // has no "Code" at the end), so they are spelled out rather than built.
    struct Pair {
        std::optional<GlobalShortcut> (*get)();
        void (*set)(const std::optional<GlobalShortcut> &);
        const char *codeKey;
        const char *modifierKey;
        quint64 defaultCode;
    };
    const Pair pairs[] = {
        {UDM::newNoteShortcut, UDM::setNewNoteShortcut, "newNoteKeyCode", "newNoteKeyModifier", 45},
        {UDM::searchNoteShortcut, UDM::setSearchNoteShortcut, "searchNoteKeyCode", "searchNoteKeyModifier", 37},
        {UDM::quickNoteShortcut, UDM::setQuickNoteShortcut, "quickNoteKey", "quickNoteKeyModifier", 31},
        {UDM::activateShortcut, UDM::setActivateShortcut, "activateKeyCode", "activateKeyModifier", 40},
    };
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.codeKey);
        const QString code = QString::fromLatin1(pair.codeKey);
        const QString modifier = QString::fromLatin1(pair.modifierKey);
        // The four defaults differ in their code and share the modifier 0xe0000.
        const std::optional<GlobalShortcut> fallback = GlobalShortcut(pair.defaultCode, 0xe0000);
        // If either half is missing, negative, fractional or not a number, the whole pair falls
        // back to the default; a good half is not combined with a default one. Zero in both halves
        // means that the shortcut is switched off. Zero in the code alone does not: 0 with
        // 0x100000 is returned as stored.
        const struct {
            std::optional<QJsonValue> code, modifier;
            std::optional<GlobalShortcut> expected;
        } cases[] = {
            {std::nullopt, std::nullopt, fallback},
            {QJsonValue(12), std::nullopt, fallback},
            {std::nullopt, QJsonValue(0x100000), fallback},
            {QJsonValue(0), QJsonValue(0), std::nullopt},
            {QJsonValue(12), QJsonValue("shift"), fallback},
            {QJsonValue(-1), QJsonValue(0x100000), fallback},
            {QJsonValue(1.5), QJsonValue(0x100000), fallback},
            {QJsonValue(0), QJsonValue(0x100000), GlobalShortcut(0, 0x100000)},
            {QJsonValue(12), QJsonValue(0x120000), GlobalShortcut(12, 0x120000)},
        };
        for (const auto &c : cases) {
            // An absent half is written as Undefined instead of being skipped, because the key
            // still holds the previous case's value. Otherwise the third case would find the code
            // 12 from the second and read a complete pair.
            storeOf(Store::defaults).setValue(code, c.code.value_or(QJsonValue(QJsonValue::Undefined)));
            storeOf(Store::defaults).setValue(modifier, c.modifier.value_or(QJsonValue(QJsonValue::Undefined)));
            EXPECT_EQ(pair.get(), c.expected) << describe(c.code) << " / " << describe(c.modifier);
        }
        pair.set(GlobalShortcut(3, 0x40000));
        EXPECT_EQ(stored(code), QJsonValue(3));
        EXPECT_EQ(stored(modifier), QJsonValue(0x40000));
        // Switching a shortcut off stores two zeros and does not remove the keys, since missing
        // keys would bring the default shortcut back.
        pair.set(std::nullopt);
        EXPECT_EQ(stored(code), QJsonValue(0));
        EXPECT_EQ(stored(modifier), QJsonValue(0));
        EXPECT_EQ(pair.get(), std::nullopt);
    }
}

// Changing the orientation also touches two other settings: saved pane frames belong to the old
// layout, and the cell spacing depends on the direction.
TEST_F(UserDefaultsManagementTest, HorizontalOrientationResetsCellSpacingAndSplitFrames) {
    // The key has to match the one UDM removes character for character, spaces included.
    const QString frames = QStringLiteral("NSSplitView Subview Frames EditorSplitView");
    put(frames, QJsonArray{"0, 0, 300, 600"});
    UDM::setHorizontalOrientation(true);
    // Horizontal mode stores a real 0. Removing the key would not do, because an absent
    // cellSpacing reads as 33.
    EXPECT_EQ(stored(QStringLiteral("cellSpacing")), QJsonValue(0));
    EXPECT_EQ(UDM::cellSpacing(), 0);
    EXPECT_FALSE(stored(frames).has_value());

    // Put back because the first switch removed it; without this the check after the second switch
    // would pass even if nothing were removed.
    put(frames, QJsonArray{"0, 0, 300, 600"});
    UDM::setHorizontalOrientation(false);
    // Leaving horizontal mode removes the 0, which lets the default of 33 apply again.
    EXPECT_FALSE(stored(QStringLiteral("cellSpacing")).has_value());
    EXPECT_EQ(UDM::cellSpacing(), 33);
    EXPECT_FALSE(stored(frames).has_value());
    EXPECT_EQ(stored(QStringLiteral("isUseHorizontalMode")), QJsonValue(false));
}

// Reading the repository folder also creates it, so callers get a path they can use at once.
TEST_F(UserDefaultsManagementTest, GitStorageIsCreatedAtEveryRead) {
    const QString repositories = StandardFolders::applicationSupport() + QStringLiteral("/Repositories");
    // Removes a folder left by an earlier run, so that its presence after the read shows that the
    // read made it.
    QDir(repositories).removeRecursively();
    EXPECT_EQ(UDM::gitStorage(), QUrl::fromLocalFile(repositories));
    EXPECT_TRUE(QDir(repositories).exists());

    // Neither "a" nor "b" exists yet, so the read has to create the missing parent as well.
    const QString chosen = TestEnvironment::makeTempDir() + QStringLiteral("/a/b");
    UDM::setGitStorage(QUrl::fromLocalFile(chosen));
    EXPECT_EQ(UDM::gitStorage(), QUrl::fromLocalFile(chosen));
    EXPECT_TRUE(QDir(chosen).exists());

    // A folder that cannot be made is returned all the same.
    const QString impossible = QStringLiteral("/dev/null/Repositories");
    UDM::setGitStorage(QUrl::fromLocalFile(impossible));
    EXPECT_EQ(UDM::gitStorage(), QUrl::fromLocalFile(impossible));
}

// Follows a password from its old clear-text place in the user defaults into the secret store.
// Both accounts go through the same steps, and the loop relies on the last step leaving the secret
// store empty for the next round.
TEST_F(UserDefaultsManagementTest, OldSftpSecretsMoveIntoTheSecretStoreOnce) {
    for (const char *account : {"sftpPassword", "sftpPassphrase"}) {
        SCOPED_TRACE(account);
        const QString key = QString::fromLatin1(account);
        // Chooses the accessors that belong to the account. The two choices must have the same
        // signature for the conditional operator to accept them.
        const auto read = key == QLatin1String("sftpPassword") ? UDM::sftpPassword : UDM::sftpPassphrase;
        const auto write = key == QLatin1String("sftpPassword") ? UDM::setSftpPassword : UDM::setSftpPassphrase;
        // Looks at the same secret by service and account name without going through UDM, which
        // shows that the value really is in the secret store.
        KeychainPasswordItem item(KeychainConfiguration::serviceName(), key);

        // While the secret store is unreachable the old value stays where it is; the read is empty.
        put(key, QStringLiteral("old secret"));
        // The move has to write the secret first and remove the clear text afterwards. In the
        // other order, a failure at this point would lose the password.
        secrets->setFailure(SecretStore::notAvailable);
        EXPECT_EQ(read(), QString());
        EXPECT_EQ(stored(key), QJsonValue("old secret"));
        secrets->setFailure(std::nullopt);

        // The first read after the store recovers does the move: it returns the value, puts it
        // into the secret store and removes the old key.
        EXPECT_EQ(read(), QStringLiteral("old secret"));
        EXPECT_FALSE(stored(key).has_value());
        EXPECT_EQ(item.readPassword(), QStringLiteral("old secret"));
        // The old key is gone by now, so this second read can be answered from the secret store
        // alone.
        EXPECT_EQ(read(), QStringLiteral("old secret"));

        ASSERT_TRUE(write(QStringLiteral("new")));
        EXPECT_EQ(item.readPassword(), QStringLiteral("new"));
        EXPECT_FALSE(stored(key).has_value());

        // A failed write is reported and falls back to nothing.
        secrets->setFailure(SecretStore::notAvailable);
        EXPECT_FALSE(write(QStringLiteral("newer")));
        // After a failed write the new password must not turn up in clear text in the user
        // defaults.
        EXPECT_FALSE(stored(key).has_value());
        secrets->setFailure(std::nullopt);
        // The failed write also left the earlier secret as it was.
        EXPECT_EQ(read(), QStringLiteral("new"));

        // The empty text deletes the item, and a stale clear-text copy does not come back.
        put(key, QStringLiteral("stale"));
        // Both copies have to go. If the stale text stayed behind, the next read would take it for
        // a value that still has to be moved and restore a password the user had cleared.
        ASSERT_TRUE(write(QString()));
        EXPECT_FALSE(stored(key).has_value());
        EXPECT_EQ(read(), QString());
        EXPECT_EQ(secrets->count(), 0);
    }
}

// Key-file bookmarks open the folder's key files: bytes that belong in the secret store.
TEST_F(UserDefaultsManagementTest, GitKeyDataLivesInTheSecretStore) {
    const QString key = QStringLiteral("gitPrivateKeyData");
    // The literal is split because \x01 followed directly by "b" would be read as one longer
    // hexadecimal escape. The length is given since the data starts with a zero byte: 2 bytes, 8
    // letters, \xff and the closing zero of the literal make 12.
    const QByteArray old("\x00\x01" "bookmark\xff", 12);
    EXPECT_EQ(UDM::gitPrivateKeyData(), std::nullopt);
    put(key, QStringLiteral("AAH/")); // text, not bytes
    EXPECT_EQ(UDM::gitPrivateKeyData(), std::nullopt);

    // Left in the file while the store cannot take it, moved once it can.
    put(key, KeyValueStore::dataValue(old));
    // Follows the same order as the SFTP passwords: while the secret cannot be stored, the getter
    // gives nothing and the old bytes stay in place.
    secrets->setFailure(SecretStore::notAvailable);
    EXPECT_EQ(UDM::gitPrivateKeyData(), std::nullopt);
    EXPECT_EQ(stored(key), KeyValueStore::dataValue(old));
    secrets->setFailure(std::nullopt);
    EXPECT_EQ(UDM::gitPrivateKeyData(), old);
    EXPECT_FALSE(stored(key).has_value());
    EXPECT_EQ(UDM::gitPrivateKeyData(), old);

    // The length 9 counts the zero byte in the middle (3 + 1 + 5). A value cut at that zero would
    // come back as "new".
    ASSERT_TRUE(UDM::setGitPrivateKeyData(QByteArray("new\0bytes", 9)));
    EXPECT_EQ(UDM::gitPrivateKeyData(), QByteArray("new\0bytes", 9));
    EXPECT_FALSE(stored(key).has_value());
    // nullopt deletes the item; the count below shows that no empty entry is left.
    ASSERT_TRUE(UDM::setGitPrivateKeyData(std::nullopt));
    EXPECT_EQ(UDM::gitPrivateKeyData(), std::nullopt);
    EXPECT_EQ(secrets->count(), 0);
}

// The first read creates the key, so uploadKey() is a getter that writes. Later reads must return
// the same key.
TEST_F(UserDefaultsManagementTest, UploadKeyIsMadeOnceAndKeptInTheSecretStore) {
    const auto key = UDM::uploadKey();
    // Ends the test if no key was made, because the lines below dereference the optional.
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->size(), 20);
    for (QChar c : *key)
        EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << c.toLatin1();
    EXPECT_EQ(UDM::uploadKey(), key);
    // The new key goes straight to the secret store and never through the global key-value store,
    // where older keys were kept.
    EXPECT_FALSE(stored(QStringLiteral("uploadKey"), Store::global).has_value());
    EXPECT_EQ(KeychainPasswordItem(KeychainConfiguration::serviceName(), QStringLiteral("uploadKey")).readPassword(),
              *key);

    // Another setup makes another key.
    SetUp();
    const auto other = UDM::uploadKey();
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(other, key);
}

// An existing key has to be carried over and not replaced by a new one. Unlike the SFTP passwords,
// the old value sits in the global store.
TEST_F(UserDefaultsManagementTest, UploadKeyInTheKeyValueStoreMovesOnce) {
    put(QStringLiteral("uploadKey"), QStringLiteral("k1"), Store::global);
    secrets->setFailure(SecretStore::notAvailable);
    // With the secret store failing, the getter returns neither the old key nor a newly made one,
    // and the old key stays where the next attempt can find it.
    EXPECT_EQ(UDM::uploadKey(), std::nullopt);
    EXPECT_EQ(stored(QStringLiteral("uploadKey"), Store::global), QJsonValue("k1"));
    // The setter reports the failure, and the read further down shows that "k1" is still the key
    // in force.
    EXPECT_FALSE(UDM::setUploadKey(QStringLiteral("k2")));
    secrets->setFailure(std::nullopt);

    EXPECT_EQ(UDM::uploadKey(), QStringLiteral("k1"));
    EXPECT_FALSE(stored(QStringLiteral("uploadKey"), Store::global).has_value());
    ASSERT_TRUE(UDM::setUploadKey(QStringLiteral("k2")));
    EXPECT_EQ(UDM::uploadKey(), QStringLiteral("k2"));

    // An empty key in the key-value store counts as none.
    SetUp();
    put(QStringLiteral("uploadKey"), QString(), Store::global);
    // An empty text is not moved; a new key of 20 characters is made instead.
    EXPECT_EQ(UDM::uploadKey()->size(), 20);
}

// Covers the fallback for an absent "defaultLanguage"; the stored values are covered in the table
// above.
TEST_F(UserDefaultsManagementTest, DefaultLanguageFollowsTheLocaleWhenNothingIsStored) {
    // The default locale belongs to the whole process, so it is kept here and put back at the end.
    // The loop uses EXPECT and not ASSERT, so a failed case still reaches the restoring line.
    const QLocale saved;
    // German gives 3 and Persian 19. The other locales give 0, among them both forms of
    // Portuguese, Chinese and the neutral "C" locale.
    const struct {
        const char *locale;
        int expected;
    } cases[] = {{"de_DE", 3}, {"pt_PT", 0}, {"pt_BR", 0}, {"zh_CN", 0}, {"fa_IR", 19}, {"C", 0}};
    for (const auto &c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(UDM::defaultLanguage(), c.expected) << c.locale;
    }
    QLocale::setDefault(saved);
}

// Font settings are stored as a name and a whole point size, and a missing font is replaced only
// when read. The steps share one set of stored values and depend on their order.
TEST_F(UserDefaultsManagementTest, FontsComeFromTheirNameAndSize) {
    const QStringList families = QFontDatabase::families();
    if (families.isEmpty())
        GTEST_SKIP() << "no fonts installed";
    const QString family = families.first();
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    // An unknown code font gives the fixed-width system font at the code size; setting that font
    // again (a zoom does) stores its size, never its family.
    UDM::setCodeFontName(QStringLiteral("No Such Font Family"));
    UDM::setCodeFontSize(16);
    EXPECT_EQ(UDM::codeFont().family(), fixed.family());
    EXPECT_EQ(UDM::codeFont().pointSize(), 16);
    // A copy of the substitute font, as a zoom command would take it. If its family were stored
    // when it is set again, the user's chosen name would be lost just because that font is not
    // installed now.
    QFont larger = UDM::codeFont();
    larger.setPointSize(17);
    UDM::setCodeFont(larger);
    EXPECT_EQ(stored(QStringLiteral("codeFont")), QJsonValue(QStringLiteral("No Such Font Family")));
    EXPECT_EQ(UDM::codeFont().pointSize(), 17);
    UDM::setCodeFontName(family);
    EXPECT_EQ(UDM::codeFont().family(), family);

    QFont chosen(family);
    // The fraction of the point size is cut, not rounded: 17.8 is stored as 17.
    chosen.setPointSizeF(17.8);
    UDM::setCodeFont(chosen);
    EXPECT_EQ(stored(QStringLiteral("codeFont")), QJsonValue(family));
    EXPECT_EQ(stored(QStringLiteral("codeFontSize")), QJsonValue(17));

    // The note font: absent or starting with "." means the system font, whose name is not
    // stored when it is set again.
    UDM::setFontSize(13);
    // No font name has been stored so far, so this is the case of the absent name.
    EXPECT_EQ(UDM::noteFont().family(), system.family());
    QFont note = UDM::noteFont();
    note.setPointSize(14);
    UDM::setNoteFont(note);
    EXPECT_FALSE(stored(QStringLiteral("font")).has_value());
    EXPECT_EQ(UDM::noteFont().pointSize(), 14);
    // Brings the size back from 14 to 13, so the check below shows that the stored size also
    // applies to a name starting with a dot.
    UDM::setFontSize(13);
    UDM::setFontName(QStringLiteral(".SystemUIFont"));
    EXPECT_EQ(UDM::noteFont().family(), system.family());
    EXPECT_EQ(UDM::noteFont().pointSize(), 13);

    // Written by full name, read back to the same face.
    QString style;
    for (const QString &candidate : QFontDatabase::styles(family)) {
        if (QFontDatabase::weight(family, candidate) > QFont::Normal || QFontDatabase::italic(family, candidate)) {
            style = candidate;
            break;
        }
    }
    QFont face = style.isEmpty() ? QFont(family) : QFontDatabase::font(family, style, 12);
    // The half point shows that a note font's size is cut as well: 12.5 is stored as 12.
    face.setPointSizeF(12.5);
    UDM::setNoteFont(face);
    EXPECT_EQ(stored(QStringLiteral("fontsize")), QJsonValue(12));
    // The full name has to start with the family and may carry the style after it. Weight and
    // slant have no other key checked here, so the comparisons below depend on the reader
    // recovering them from this name.
    const QString fullName = stored(QStringLiteral("font"))->toString();
    EXPECT_TRUE(fullName.startsWith(family)) << fullName.toStdString();
    EXPECT_EQ(UDM::noteFont().family(), family);
    EXPECT_EQ(UDM::noteFont().weight(), face.weight());
    EXPECT_EQ(UDM::noteFont().italic(), face.italic());
    EXPECT_EQ(UDM::noteFont().pointSize(), 12);
}

// Writes through the shared stores, then opens the same files again the way a new process would.
TEST_F(UserDefaultsManagementTest, SettingsReachTheirFilesAndSurviveARestart) {
    UDM::setFontSize(19);
    UDM::setSort(SortBy::title);
    UDM::setLastSelectedURL(QUrl::fromLocalFile(QStringLiteral("/n/a.md")));
    // Written directly to the group store, so that all three files take part.
    KeyValueStore::groupDefaults().setValue(QStringLiteral("ProjectsKeyNew"), QJsonArray{"x"});
    // The note last shown is written in the background; the quit flushes it.
    ASSERT_TRUE(UDM::shared().flush());
    const QString folder = StandardFolders::configuration();
    // New objects on the same paths, separate from the shared stores, so the values have to come
    // from the files. The file names are part of what is tested: a renamed file would leave
    // existing settings unread.
    KeyValueStore defaults(folder + QStringLiteral("/defaults.json"));
    KeyValueStore global(folder + QStringLiteral("/global.json"));
    KeyValueStore group(folder + QStringLiteral("/group.es.quirn.user.defaults.json"));
    EXPECT_EQ(defaults.value(QStringLiteral("fontsize")), QJsonValue(19));
    EXPECT_EQ(defaults.url(QStringLiteral("lastSelectedPath")), QUrl::fromLocalFile(QStringLiteral("/n/a.md")));
    EXPECT_EQ(global.value(QStringLiteral("sortBy")), QJsonValue("title"));
    EXPECT_EQ(group.value(QStringLiteral("ProjectsKeyNew")), QJsonValue(QJsonArray{"x"}));
}

}
