#pragma once

#include "core/Business/AppearanceType.h"
#include "core/Business/NoteContainer.h"
#include "core/Business/NoteType.h"
#include "core/Business/SettingsFilesNaming.h"
#include "core/Business/SortBy.h"
#include "core/Business/StorageType.h"
#include "core/GlobalShortcut.h"
#include "core/highlighter/EditorTheme.h"

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class KeyValueStore;

// The user's persisted settings, each a typed property with a fixed key, store and default.
// Reads come from memory (no file access) and never fail: an absent key, or a value of another
// kind, reads as the default. Writing announces nothing; callers tell the components concerned.
// Secrets (SFTP password and passphrase, the upload key) live in the secret store, never in a
// settings file; their writers report whether the secret store took them.
class UserDefaultsManagement {
public:
    UserDefaultsManagement() = delete;

    // Stores.
    static KeyValueStore &shared(); // the user defaults: every key but the three below
    static KeyValueStore &global(); // "sortBy", "sortDirection" (and an old "uploadKey", moved away)

    // Fixed values, never persisted.
    static constexpr int DefaultFontSize = 14;
    static constexpr int DefaultSnapshotsInterval = 1;
    static constexpr int DefaultSnapshotsIntervalMinutes = 5;
    // Addresses of the publishing service: deployment configuration (the build's
    // QUIRNEL_PUBLISHING_API_PATH and QUIRNEL_PUBLISHING_WEB_PATH), empty unless configured.
    static QString apiPath();
    static void setApiPath(const QString &value);
    static QString webPath();
    static void setWebPath(const QString &value);
    // Set by the title migration: the folders then read their notes from the disk, not their caches.
    static bool skipNoteCacheOnce();
    static void setSkipNoteCacheOnce(bool value);

    // --- Editor, fonts and text input ---
    static QString codeFontName();
    static void setCodeFontName(const QString &value);
    static int codeFontSize();
    static void setCodeFontSize(int value);
    static std::optional<QString> fontName();
    static void setFontName(const std::optional<QString> &value);
    static int fontSize();
    static void setFontSize(int value);
    static double editorLineSpacing();
    static void setEditorLineSpacing(double value);
    static double lineHeightMultiple();
    static void setLineHeightMultiple(double value);
    static double lineWidth();
    static void setLineWidth(double value);
    static double marginSize();
    static void setMarginSize(double value);
    static double imagesWidth();
    static void setImagesWidth(double value);
    static bool hideMarkdownSyntax();
    static void setHideMarkdownSyntax(bool value);
    static bool codeBlockHighlight();
    static void setCodeBlockHighlight(bool value);
    static EditorTheme codeTheme();
    static void setCodeTheme(EditorTheme value);
    static int indentUsing();
    static void setIndentUsing(int value);
    static QString italic();
    static void setItalic(const QString &value);
    static QString bold();
    static void setBold(const QString &value);
    static bool inlineTags();
    static void setInlineTags(bool value);
    static bool clickableLinks();
    static void setClickableLinks(bool value);
    static bool autocloseBrackets();
    static void setAutocloseBrackets(bool value);
    static bool focusInEditorOnNoteSelect();
    static void setFocusInEditorOnNoteSelect(bool value);
    static bool nonContiguousLayout();
    static void setNonContiguousLayout(bool value);
    static bool autoInsertHeader();
    static void setAutoInsertHeader(bool value);
    static bool searchHighlight();
    static void setSearchHighlight(bool value);
    static bool mathJaxPreview();
    static void setMathJaxPreview(bool value);
    static bool continuousSpellChecking();
    static void setContinuousSpellChecking(bool value);
    static bool grammarChecking();
    static void setGrammarChecking(bool value);
    static bool smartInsertDelete();
    static void setSmartInsertDelete(bool value);
    static bool automaticSpellingCorrection();
    static void setAutomaticSpellingCorrection(bool value);
    static bool automaticQuoteSubstitution();
    static void setAutomaticQuoteSubstitution(bool value);
    static bool automaticDataDetection();
    static void setAutomaticDataDetection(bool value);
    static bool automaticLinkDetection();
    static void setAutomaticLinkDetection(bool value);
    static bool automaticTextReplacement();
    static void setAutomaticTextReplacement(bool value);
    static bool automaticDashSubstitution();
    static void setAutomaticDashSubstitution(bool value);
    // The code font: "codeFont" at "codeFontSize" points, else the desktop's fixed-width font at
    // that size. Setting the font that stands in keeps the family named and stores the size.
    static QFont codeFont();
    static void setCodeFont(const QFont &font);
    // The note font: "font" (a full name) at "fontsize" points, else the system font, which
    // setting again stores the size of only.
    static QFont noteFont();
    static void setNoteFont(const QFont &font);

    // --- Window, lists and appearance ---
    static double sidebarTableWidth();
    static void setSidebarTableWidth(double value);
    static double notesTableWidth();
    static void setNotesTableWidth(double value);
    // Writing also drops the saved split-view frames and resets "cellSpacing".
    static bool horizontalOrientation();
    static void setHorizontalOrientation(bool value);
    static int cellSpacing();
    static void setCellSpacing(int value);
    static std::optional<double> cellViewFrameOriginY();
    static void setCellViewFrameOriginY(const std::optional<double> &value);
    static std::optional<int> lastScreenX();
    static void setLastScreenX(const std::optional<int> &value);
    static std::optional<int> lastScreenY();
    static void setLastScreenY(const std::optional<int> &value);
    static bool fullScreen();
    static void setFullScreen(bool value);
    static bool hidePreview();
    static void setHidePreview(bool value);
    static bool hidePreviewImages();
    static void setHidePreviewImages(bool value);
    static int previewFontSize();
    static void setPreviewFontSize(int value);
    static bool hideDate();
    static void setHideDate(bool value);
    static bool firstLineAsTitle();
    static void setFirstLineAsTitle(bool value);
    static bool hideCounters();
    static void setHideCounters(bool value);
    static bool sidebarVisibilityInbox();
    static void setSidebarVisibilityInbox(bool value);
    static bool sidebarVisibilityNotes();
    static void setSidebarVisibilityNotes(bool value);
    static bool sidebarVisibilityTodo();
    static void setSidebarVisibilityTodo(bool value);
    static bool sidebarVisibilityTrash();
    static void setSidebarVisibilityTrash(bool value);
    static bool sidebarVisibilityUntagged();
    static void setSidebarVisibilityUntagged(bool value);
    static bool showSubfolderNotes();
    static void setShowSubfolderNotes(bool value);
    static SortBy sort();
    static void setSort(SortBy value);
    // true: descending.
    static bool sortDirection();
    static void setSortDirection(bool value);
    static AppearanceType appearanceType();
    static void setAppearanceType(AppearanceType value);
    static int dockIcon();
    static void setDockIcon(int value);
    static bool showDockIcon();
    static void setShowDockIcon(bool value);
    static bool showInMenuBar();
    static void setShowInMenuBar(bool value);
    static bool hideOnDeactivate();
    static void setHideOnDeactivate(bool value);
    static std::optional<int> lastSidebarItem();
    static void setLastSidebarItem(const std::optional<int> &value);
    static std::optional<QUrl> lastProjectURL();
    static void setLastProjectURL(const std::optional<QUrl> &value);
    static std::optional<QUrl> lastSelectedURL();
    // Written to the file soon after, not at once; the quit writes it at the latest.
    static void setLastSelectedURL(const std::optional<QUrl> &value);

    // --- Storage, files and naming ---
    // "storageUrl" while that folder is writable (then "storageType" becomes custom).
    static std::optional<QString> customStoragePath();
    static void setCustomStoragePath(const std::optional<QString> &value);
    // The storage root: the custom folder, else ~/Documents/Quirnel (created when missing).
    static std::optional<QString> storagePath();
    static std::optional<QUrl> storageUrl();
    // There are no cloud containers here.
    static std::optional<QUrl> iCloudDocumentsContainer();
    // Rewrites "storageUrl" when it names `from` and `to` is another folder.
    static void updateCustomStoragePath(const QUrl &from, const QUrl &to);
    static StorageType storageType();
    static void setStorageType(StorageType value);
    static bool iCloudDrive();
    static void setICloudDrive(bool value);
    static NoteContainer fileContainer();
    static void setFileContainer(NoteContainer value);
    static QString noteExtension();
    static void setNoteExtension(const QString &value);
    // Every note is Markdown; the stored number is not read.
    static NoteType fileFormat();
    static void setFileFormat(NoteType value);
    static SettingsFilesNaming naming();
    static void setNaming(SettingsFilesNaming value);
    static std::optional<QUrl> trashURL();
    static void setTrashURL(const std::optional<QUrl> &value);
    static QString externalEditor();
    static void setExternalEditor(const QString &value);
    static bool useTextBundleMetaToStoreDates();
    static void setUseTextBundleMetaToStoreDates(bool value);
    static bool automaticConflictsResolution();
    static void setAutomaticConflictsResolution(bool value);
    static int maxChildDirs();
    static void setMaxChildDirs(int value);
    static bool crashedLastTime();
    static void setCrashedLastTime(bool value);
    static bool isFirstLaunch();
    static void setIsFirstLaunch(bool value);
    static bool showWelcome();
    static void setShowWelcome(bool value);
    static std::optional<QDateTime> lastNews();
    static void setLastNews(const std::optional<QDateTime> &value);
    // Once per user: turns "firstLineAsTitle" off and sets skipNoteCacheOnce. Call at launch,
    // before any folder is loaded.
    static void migrateTitleDefault();

    // --- Git and backups ---
    // Created when missing at every read; a creation failure still returns the location.
    static std::optional<QUrl> gitStorage();
    static void setGitStorage(const std::optional<QUrl> &value);
    static bool separateRepo();
    static void setSeparateRepo(bool value);
    static bool backupManually();
    static void setBackupManually(bool value);
    static int snapshotsInterval();
    static void setSnapshotsInterval(int value);
    static int snapshotsIntervalMinutes();
    static void setSnapshotsIntervalMinutes(int value);
    static int pullInterval();
    static void setPullInterval(int value);
    static bool askCommitMessage();
    static void setAskCommitMessage(bool value);
    static std::optional<QString> lastCommitMessage();
    static void setLastCommitMessage(const std::optional<QString> &value);
    static std::optional<QString> gitOrigin();
    static void setGitOrigin(const std::optional<QString> &value);
    // Kept in the secret store (account "gitPrivateKeyData"); a value an older version left in
    // the settings file moves there once. False when the store could not take the value.
    static std::optional<QByteArray> gitPrivateKeyData();
    static bool setGitPrivateKeyData(const std::optional<QByteArray> &value);

    // --- Web publishing and SFTP ---
    // The key that identifies the user to the publishing service, kept in the secret store.
    // Made once from the secure random source; nullopt when the secret store cannot keep it
    // (nothing should be published under a key that would be lost).
    static std::optional<QString> uploadKey();
    [[nodiscard]] static bool setUploadKey(const QString &value);
    static std::optional<QString> deprecatedUploadKey();
    static void setDeprecatedUploadKey(const std::optional<QString> &value);
    static bool customWebServer();
    static void setCustomWebServer(bool value);
    static QString sftpHost();
    static void setSftpHost(const QString &value);
    static qint32 sftpPort();
    static void setSftpPort(qint32 value);
    static QString sftpUsername();
    static void setSftpUsername(const QString &value);
    // Secret-store texts; a read failure reads as empty. The setters return false when the
    // secret store did not take the change (nothing is then kept anywhere else).
    static QString sftpPassword();
    [[nodiscard]] static bool setSftpPassword(const QString &value);
    static QString sftpPassphrase();
    [[nodiscard]] static bool setSftpPassphrase(const QString &value);
    // Folder texts: read with a trailing "/"; an empty text reads as absent.
    static std::optional<QString> sftpPath();
    static void setSftpPath(const std::optional<QString> &value);
    static std::optional<QString> sftpWeb();
    static void setSftpWeb(const std::optional<QString> &value);
    static std::optional<QByteArray> sftpAccessData();
    static void setSftpAccessData(const std::optional<QByteArray> &value);
    static std::optional<QByteArray> sftpUploadBookmarksData();
    static void setSftpUploadBookmarksData(const std::optional<QByteArray> &value);
    static std::optional<QByteArray> apiBookmarksData();
    static void setApiBookmarksData(const std::optional<QByteArray> &value);

    // --- Shortcuts, security, search and language ---
    // nullopt: no hot key (both keys stored 0).
    static std::optional<GlobalShortcut> newNoteShortcut();
    static void setNewNoteShortcut(const std::optional<GlobalShortcut> &value);
    static std::optional<GlobalShortcut> searchNoteShortcut();
    static void setSearchNoteShortcut(const std::optional<GlobalShortcut> &value);
    static std::optional<GlobalShortcut> quickNoteShortcut();
    static void setQuickNoteShortcut(const std::optional<GlobalShortcut> &value);
    static std::optional<GlobalShortcut> activateShortcut();
    static void setActivateShortcut(const std::optional<GlobalShortcut> &value);
    static bool lockOnSleep();
    static void setLockOnSleep(bool value);
    static bool lockOnScreenActivated();
    static void setLockOnScreenActivated(bool value);
    static bool lockOnUserSwitch();
    static void setLockOnUserSwitch(bool value);
    // No biometric unlock here: always false.
    static bool allowTouchID();
    static void setAllowTouchID(bool value);
    static QString masterPasswordHint();
    static void setMasterPasswordHint(const QString &value);
    static std::optional<QStringList> recentSearches();
    static void setRecentSearches(const std::optional<QStringList> &value);
    static bool shouldFocusSearchOnESCKeyDown();
    static void setShouldFocusSearchOnESCKeyDown(bool value);
    static bool textMatchAutoSelection();
    static void setTextMatchAutoSelection(bool value);
    // The stored number, else the language of the current locale (0, English, when unknown).
    static int defaultLanguage();
    static void setDefaultLanguage(int value);

private:
    // Readers and writers of the value kinds; see the .cpp files.
    static bool flag(const QString &key, bool defaultValue);
    static void setFlag(const QString &key, bool value);
    static std::optional<qint64> wholeNumber(const QJsonValue &value);
    static int wholeNumber(const QString &key, int defaultValue);
    static std::optional<int> optionalWholeNumber(const QString &key);
    static void setWholeNumber(const QString &key, qint64 value);
    static void setOptionalWholeNumber(const QString &key, const std::optional<int> &value);
    static double realNumber(const QString &key, double defaultValue);
    static void setRealNumber(const QString &key, double value);
    static double paneWidth(const QString &key, double defaultValue);
    static void setTruncated(const QString &key, double value);
    static QString text(const QString &key, const QString &defaultValue);
    static std::optional<QString> optionalText(const QString &key);
    static std::optional<QString> optionalNonEmptyText(const QString &key);
    static void setText(const QString &key, const QString &value);
    static void setOptionalText(const QString &key, const std::optional<QString> &value);
    static std::optional<QString> folderText(const QString &key);
    static std::optional<QUrl> location(const QString &key);
    static void setLocation(const QString &key, const std::optional<QUrl> &value);
    // What a location is stored as; none removes the key.
    static QJsonValue locationValue(const std::optional<QUrl> &value);
    static std::optional<QByteArray> bytes(const QString &key);
    static void setBytes(const QString &key, const std::optional<QByteArray> &value);
    static std::optional<GlobalShortcut> shortcut(const QString &codeKey, const QString &modifierKey,
                                                  quint64 defaultKeyCode);
    static void setShortcut(const QString &codeKey, const QString &modifierKey,
                            const std::optional<GlobalShortcut> &value);
    static QString secretText(const QString &account);
    [[nodiscard]] static bool setSecretText(const QString &account, const QString &value);
    // Bytes in the secret store, as base64 text; an older clear copy of kind data moves once.
    static std::optional<QByteArray> secretBytes(const QString &account);
    [[nodiscard]] static bool setSecretBytes(const QString &account, const std::optional<QByteArray> &value);
};
