/*
 * Works out the look of one menu item at a time from a MenuContext and returns it as a verdict,
 * without touching the item. decide() first disables everything while there is no main window,
 * then picks a small rule function by the menu's identifier. Each rule starts from the default
 * verdict, enabled with the optional fields unset, and fills in what its menu governs. File, share
 * and folder items get a delegate instead, which names the rules the caller has to ask.
 */
#include "app/EditorMenuRules.h"

#include "core/UserDefaultsManagement.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

using Verdict = EditorMenuRules::Verdict;

// Free functions have no class to supply the translation context, so it is named here. Without a
// matching translation translate() returns the source text.
QString tr(const char *text) {
    return QCoreApplication::translate("EditorViewController", text);
}

Verdict enabled(bool on) {
    Verdict verdict;
    verdict.enabled = on;
    return verdict;
}

Verdict appRule(const QString &itemId, const MenuContext &context) {
    Verdict verdict;
    if (itemId == QLatin1String("quirnel.emptyBin")) {
        // Set on both paths, not just when Alt is wanted, so that turning the setting off again
        // also takes Alt out of the shortcut.
        Qt::KeyboardModifiers modifiers = Qt::ControlModifier | Qt::ShiftModifier;
        if (context.focusInEditorOnNoteSelect)
            modifiers |= Qt::AltModifier;
        verdict.modifiers = modifiers;
        verdict.title = tr("Empty Bin");
    }
    return verdict;
}

// An identifier not listed here comes out disabled, unlike in the other rules, where an unknown
// item stays enabled. A new find command therefore has to join the list below.
Verdict findRule(const QString &itemId, const MenuContext &context) {
    const bool editor = context.keyWindow == MenuContext::Window::main || context.keyWindow == MenuContext::Window::note;
    if (!editor || !context.keyEditorShowsNote)
        return enabled(false);
    // Replacing needs the text; the others also search a shown page.
    if (itemId == QLatin1String("findMenu.findAndReplace"))
        return enabled(!context.keyEditorShowsPage);
    static const QLatin1String both[] = {QLatin1String("findMenu.find"), QLatin1String("findMenu.next"),
                                         QLatin1String("findMenu.prev"), QLatin1String("findMenu.selectionToFind")};
    return enabled(std::find(std::begin(both), std::end(both), itemId) != std::end(both));
}

Verdict sortRule(int tag, const MenuContext &context) {
    std::optional<SortBy> key;
    switch (tag) {
    case 0: key = SortBy::none; break;
    case 1: key = SortBy::modificationDate; break;
    case 2: key = SortBy::creationDate; break;
    case 3: key = SortBy::title; break;
    // An unknown tag leaves the item as it is; past the switch `key` is always set, so it can be
    // dereferenced.
    default: return {};
    }
    // The current key is checked and shows its direction as an arrow; no order has none.
    Verdict verdict;
    verdict.checked = *key == context.sortBy;
    // The empty string is a set value and removes an old arrow, which an unset field would leave
    // in place. Sorted by title with sortDirection true, tag 3 gets "go-down" and tags 0 to 2 lose
    // their icon.
    verdict.icon = *key != context.sortBy || *key == SortBy::none ? QString()
                   : context.sortDirection                        ? QStringLiteral("go-down")
                                                                  : QStringLiteral("go-up");
    return verdict;
}

Verdict sidebarRule(int tag, const MenuContext &context) {
    Verdict verdict;
    // Other tags, 4 among them, leave the check mark unset, so the item keeps the one it has.
    switch (tag) {
    case 1: verdict.checked = context.sidebarVisibilityInbox; break;
    case 2: verdict.checked = context.sidebarVisibilityNotes; break;
    case 3: verdict.checked = context.sidebarVisibilityTodo; break;
    case 5: verdict.checked = context.sidebarVisibilityTrash; break;
    case 6: verdict.checked = context.sidebarVisibilityUntagged; break;
    default: break;
    }
    return verdict;
}

Verdict viewRule(const QString &itemId, const MenuContext &context) {
    Verdict verdict;
    if (itemId == QLatin1String("previewMathJax")) {
        verdict.checked = context.mathJaxPreview;
    } else if (itemId == QLatin1String("viewMenu.togglePreview")) {
        verdict.checked = context.keyEditorShowsPage;
        verdict.enabled = context.keyEditorShowsNote;
    } else if (itemId == QLatin1String("viewMenu.historyBack")) {
        // Positions count from 0: with 3 entries, position 0 allows only forward (1 < 3) and
        // position 2 only back (3 < 3 fails).
        verdict.enabled = context.historyPosition != 0;
    } else if (itemId == QLatin1String("viewMenu.historyForward")) {
        // Only while there is an entry after the current one, so never with an empty history.
        verdict.enabled = context.historyPosition + 1 < context.historyCount;
    } else if (itemId == QLatin1String("view.toggleNoteList")) {
        // The title names what a click will do, so it is the opposite of the current state.
        verdict.title = context.noteListVisible ? tr("Hide Note List") : tr("Show Note List");
    } else if (itemId == QLatin1String("view.toggleSidebar")) {
        verdict.title = context.sidebarVisible ? tr("Hide Sidebar") : tr("Show Sidebar");
    } else if (itemId == QLatin1String("viewMenu.actualSize")) {
        verdict.enabled = context.fontSize != UserDefaultsManagement::DefaultFontSize;
    }
    return verdict;
}

} // namespace

bool EditorMenuRules::validates(const QString &menuId, const QString &itemId) {
    if (menuId == QLatin1String("quirnelMenu"))
        return itemId == QLatin1String("quirnel.emptyBin");
    static const QLatin1String menus[] = {QLatin1String("fileMenu"),     QLatin1String("shareMenu"),
                                          QLatin1String("folderMenu"),   QLatin1String("findMenu"),
                                          QLatin1String("showInSidebar"), QLatin1String("viewMenu")};
    return menuId == sortMenu || std::find(std::begin(menus), std::end(menus), menuId) != std::end(menus);
}

EditorMenuRules::Verdict EditorMenuRules::decide(const QString &menuId, const QString &itemId, int tag,
                                                 const MenuContext &context) {
    // Nothing an editor answers for works before the main window is ready.
    if (!context.hasMainWindow)
        return enabled(false);
    if (menuId.isEmpty())
        return {};
    if (menuId == QLatin1String("quirnelMenu"))
        return appRule(itemId, context);
    if (menuId == QLatin1String("fileMenu") || menuId == QLatin1String("shareMenu") || menuId == QLatin1String("folderMenu")) {
        Verdict verdict;
        // The verdict's other fields keep their defaults, so "enabled" here is no decision yet.
        verdict.delegate = menuId == QLatin1String("fileMenu")    ? Delegate::fileMenu
                           : menuId == QLatin1String("shareMenu") ? Delegate::shareMenu
                                                                  : Delegate::libraryMenu;
        return verdict;
    }
    if (menuId == QLatin1String("findMenu"))
        return findRule(itemId, context);
    if (menuId == sortMenu)
        return sortRule(tag, context);
    if (menuId == QLatin1String("showInSidebar"))
        return sidebarRule(tag, context);
    // A view item without an identifier falls through to the default verdict below, as do items of
    // unknown menus.
    if (menuId == QLatin1String("viewMenu") && !itemId.isEmpty())
        return viewRule(itemId, context);
    return {};
}
