/*
 * Keeps the settings for window layout, lists, appearance and last position, each as a typed
 * getter and setter over one key. A getter holds no state of its own: it asks the store again at
 * each call and supplies the value used when nothing fitting is stored. Sort order and direction
 * live in global(), while the other values accessed directly here live in shared(). The settings
 * are independent except for one pair: changing the orientation also overwrites the cell spacing,
 * so the order of those two setters matters.
 */
#include "core/UserDefaultsManagement.h"

#include "platform/KeyValueStore.h"

#include <cmath>
#include <limits>

// Window, lists and appearance.

#define QUIRNEL_FLAG(getter, setter, key, defaultValue)                                                               \
    bool UserDefaultsManagement::getter() { return flag(QStringLiteral(key), defaultValue); }                          \
    void UserDefaultsManagement::setter(bool value) { setFlag(QStringLiteral(key), value); }

// "realSidebarSize" holds the sidebar's width, "sidebarSize" the note list's.
double UserDefaultsManagement::sidebarTableWidth() {
    return paneWidth(QStringLiteral("realSidebarSize"), 150);
}
void UserDefaultsManagement::setSidebarTableWidth(double value) {
    setTruncated(QStringLiteral("realSidebarSize"), value);
}

double UserDefaultsManagement::notesTableWidth() {
    // Reading the sidebar's key here, or the reverse, would swap the two saved widths for existing
    // users, so the key names stay as they are.
    return paneWidth(QStringLiteral("sidebarSize"), 300);
}
void UserDefaultsManagement::setNotesTableWidth(double value) {
    setTruncated(QStringLiteral("sidebarSize"), value);
}

bool UserDefaultsManagement::horizontalOrientation() {
    return flag(QStringLiteral("isUseHorizontalMode"), false);
}
// Touches three keys: the flag, the saved split view frames and the cell spacing. A spacing stored
// earlier through setCellSpacing() is lost, so a caller that wants its own sets it after this
// call. The old orientation is not compared, so storing the same value again resets layout and
// spacing too.
void UserDefaultsManagement::setHorizontalOrientation(bool value) {
    setFlag(QStringLiteral("isUseHorizontalMode"), value);
    // The split view starts again from its default layout.
    shared().remove(QStringLiteral("NSSplitView Subview Frames EditorSplitView"));
    // An explicit 0 is read back by cellSpacing() as 0. Removing the key instead makes
    // cellSpacing() return its fallback of 33.
    if (value)
        shared().setValue(QStringLiteral("cellSpacing"), 0);
    else
        shared().remove(QStringLiteral("cellSpacing"));
}

int UserDefaultsManagement::cellSpacing() {
    // Any number counts, its fraction dropped.
    const auto value = shared().value(QStringLiteral("cellSpacing"));
    // A missing key and a value of another type, such as a string, are treated alike.
    if (!value || !value->isDouble())
        return 33;
    const double number = value->toDouble();
    // Must come before the cast, because converting a double that int cannot hold is undefined
    // behaviour. NaN and the infinities fail the first test, and 3000000000 fails the second. The
    // second test looks at the magnitude, so -2147483648 also gives 33.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<int>::max())
        return 33;
    // Rounds towards zero: 12.9 becomes 12 and -3.7 becomes -3.
    return static_cast<int>(std::trunc(number));
}
void UserDefaultsManagement::setCellSpacing(int value) {
    setWholeNumber(QStringLiteral("cellSpacing"), value);
}

// Nullopt means that no usable number is stored, which differs from a stored 0. Unlike in
// cellSpacing(), the number keeps its fraction and has no range check.
std::optional<double> UserDefaultsManagement::cellViewFrameOriginY() {
    const auto value = shared().value(QStringLiteral("cellFrameOriginY"));
    if (!value || !value->isDouble())
        return std::nullopt;
    return value->toDouble();
}
// Nullopt removes the key, so that the getter reports nullopt again instead of an old position.
void UserDefaultsManagement::setCellViewFrameOriginY(const std::optional<double> &value) {
    if (value)
        shared().setValue(QStringLiteral("cellFrameOriginY"), *value);
    else
        shared().remove(QStringLiteral("cellFrameOriginY"));
}

// The two screen coordinates have separate keys and are written by separate calls, so one can be
// present without the other. A caller that needs a point has to test both.
std::optional<int> UserDefaultsManagement::lastScreenX() {
    return optionalWholeNumber(QStringLiteral("lastScreenX"));
}
void UserDefaultsManagement::setLastScreenX(const std::optional<int> &value) {
    setOptionalWholeNumber(QStringLiteral("lastScreenX"), value);
}

std::optional<int> UserDefaultsManagement::lastScreenY() {
    return optionalWholeNumber(QStringLiteral("lastScreenY"));
}
void UserDefaultsManagement::setLastScreenY(const std::optional<int> &value) {
    setOptionalWholeNumber(QStringLiteral("lastScreenY"), value);
}

// Each line defines a getter and a setter that share one key, which keeps the two from drifting
// apart. The key must be a string literal, since QStringLiteral builds its string at compile time.
QUIRNEL_FLAG(fullScreen, setFullScreen, "fullScreen", false)
QUIRNEL_FLAG(hidePreview, setHidePreview, "hidePreview", false)
QUIRNEL_FLAG(hidePreviewImages, setHidePreviewImages, "hidePreviewImages", false)

int UserDefaultsManagement::previewFontSize() {
    return wholeNumber(QStringLiteral("previewFontSize"), 11);
}
void UserDefaultsManagement::setPreviewFontSize(int value) {
    setWholeNumber(QStringLiteral("previewFontSize"), value);
}

// The "hide" flags pass false as their default and the visibility flags pass true, so both kinds
// lean towards showing things.
QUIRNEL_FLAG(hideDate, setHideDate, "hideDate", false)
QUIRNEL_FLAG(firstLineAsTitle, setFirstLineAsTitle, "firstLineAsTitle", false)
QUIRNEL_FLAG(hideCounters, setHideCounters, "hideCounters", false)
QUIRNEL_FLAG(sidebarVisibilityInbox, setSidebarVisibilityInbox, "sidebarVisibilityInbox", true)
QUIRNEL_FLAG(sidebarVisibilityNotes, setSidebarVisibilityNotes, "sidebarVisibilityNotes", true)
QUIRNEL_FLAG(sidebarVisibilityTodo, setSidebarVisibilityTodo, "sidebarVisibilityTodo", true)
QUIRNEL_FLAG(sidebarVisibilityTrash, setSidebarVisibilityTrash, "sidebarVisibilityTrash", true)
QUIRNEL_FLAG(sidebarVisibilityUntagged, setSidebarVisibilityUntagged, "sidebarVisibilityUntagged", true)
QUIRNEL_FLAG(showSubfolderNotes, setShowSubfolderNotes, "showSubfolderNotes", true)

SortBy UserDefaultsManagement::sort() {
    // Getter and setter must both use global(); with shared() in one of them, a stored order would
    // not be read back.
    const auto value = global().value(QStringLiteral("sortBy"));
    if (!value || !value->isString())
        return SortBy::modificationDate;
    // A string that names no known order falls back as well, so an unknown stored name still
    // yields a valid SortBy.
    return sortByFromRawValue(value->toString()).value_or(SortBy::modificationDate);
}
void UserDefaultsManagement::setSort(SortBy value) {
    global().setValue(QStringLiteral("sortBy"), rawValue(value));
}

bool UserDefaultsManagement::sortDirection() {
    const auto value = global().value(QStringLiteral("sortDirection"));
    // Only a stored boolean counts: a missing value, or the number 0, gives true.
    return value && value->isBool() ? value->toBool() : true;
}
void UserDefaultsManagement::setSortDirection(bool value) {
    global().setValue(QStringLiteral("sortDirection"), value);
}

AppearanceType UserDefaultsManagement::appearanceType() {
    // A number outside 0 to 2 follows the system, like an absent one.
    const auto number = optionalWholeNumber(QStringLiteral("appearanceType2025"));
    return number ? appearanceTypeFromRawValue(*number).value_or(AppearanceType::System) : AppearanceType::System;
}
void UserDefaultsManagement::setAppearanceType(AppearanceType value) {
    setWholeNumber(QStringLiteral("appearanceType2025"), rawValue(value));
}

int UserDefaultsManagement::dockIcon() {
    return wholeNumber(QStringLiteral("dockIcon"), 0);
}
void UserDefaultsManagement::setDockIcon(int value) {
    setWholeNumber(QStringLiteral("dockIcon"), value);
}

QUIRNEL_FLAG(showDockIcon, setShowDockIcon, "showDockIcon", true)
QUIRNEL_FLAG(showInMenuBar, setShowInMenuBar, "showInMenuBar", true)
QUIRNEL_FLAG(hideOnDeactivate, setHideOnDeactivate, "hideOnDeactivate", false)

std::optional<int> UserDefaultsManagement::lastSidebarItem() {
    return optionalWholeNumber(QStringLiteral("lastSidebarItem"));
}
void UserDefaultsManagement::setLastSidebarItem(const std::optional<int> &value) {
    setOptionalWholeNumber(QStringLiteral("lastSidebarItem"), value);
}

std::optional<QUrl> UserDefaultsManagement::lastProjectURL() {
    return location(QStringLiteral("lastProjectUrl"));
}
void UserDefaultsManagement::setLastProjectURL(const std::optional<QUrl> &value) {
    setLocation(QStringLiteral("lastProjectUrl"), value);
}

std::optional<QUrl> UserDefaultsManagement::lastSelectedURL() {
    return location(QStringLiteral("lastSelectedPath"));
}
// The getter reads this key through location(), so locationValue() has to produce the form that
// location() understands.
void UserDefaultsManagement::setLastSelectedURL(const std::optional<QUrl> &value) {
    // Set by every note shown: its file write would hold up the keystroke or click that showed it.
    shared().setValueSoon(QStringLiteral("lastSelectedPath"), locationValue(value));
}
