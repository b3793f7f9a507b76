/*
 * Routes the main window's key strokes between sidebar, note list, editor, preview and search
 * field. keyDown tries its rules from top to bottom and the first that returns settles the key, so
 * their order matters. Escape has its own chain, which closes one open thing per press before it
 * resets the selection. Both work from where the focus is at that moment and keep no state of
 * their own beyond the open alert.
 */
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/View/EditTextView.h"
#include "app/View/MPreviewContainerView.h"
#include "app/View/MPreviewView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchCompletion.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "app/View/TitleTextField.h"
#include "app/AppDelegate.h"
#include "app/ViewController.h"
#include "core/Business/Note.h"
#include "core/KeyStroke.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

namespace Key {
// Compared with the stroke's keyCode, which names a key by number; these are not Qt::Key values.
constexpr quint16 returnKey = 36;
constexpr quint16 tab = 48;
constexpr quint16 escape = 53;
constexpr quint16 n = 45;
constexpr quint16 left = 123;
constexpr quint16 right = 124;
}

// One bit each, so they are tested with & and may be combined: Shift with Option is 0xA0000.
constexpr quint64 shift = 0x20000;
constexpr quint64 control = 0x40000;
constexpr quint64 option = 0x80000;
constexpr quint64 command = 0x100000;

// The widget itself is tried first, then its parents. A null widget gives null, so callers may
// pass the focus widget unchecked.
template <typename View>
View *ancestorOf(QWidget *widget) {
    for (QWidget *at = widget; at; at = at->parentWidget()) {
        if (auto *found = qobject_cast<View *>(at))
            return found;
    }
    return nullptr;
}

// The web view's focus sits on a child widget of its own.
bool isPreview(QWidget *widget) {
    return ancestorOf<MPreviewView>(widget) != nullptr;
}

bool isTextView(QWidget *widget) {
    return qobject_cast<QTextEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget)
        || qobject_cast<QLineEdit *>(widget) || qobject_cast<QAbstractSpinBox *>(widget);
}

// Letters, marks and digits of any script, and nothing else.
bool isAlphanumeric(const QString &characters) {
    // Without this an empty string would pass, as the loop would find nothing to object to.
    if (characters.isEmpty())
        return false;
    // Read as whole code points, so a letter outside the basic plane is judged as one character
    // and not as two surrogates. "a1" passes, "a-" does not.
    for (const char32_t c : characters.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        // The comparisons rely on QChar listing the letter categories one after another, as it
        // does for marks and numbers.
        const bool letter = category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other;
        const bool mark = category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing;
        const bool digit = category >= QChar::Number_DecimalDigit && category <= QChar::Number_Other;
        if (!letter && !mark && !digit)
            return false;
    }
    return true;
}

}

bool ViewController::keyDown(const KeyStroke &event) {
    MainWindowController *controller = AppDelegate::mainWindowController;
    MainWindow *window = controller ? controller->window() : nullptr;
    if (!window)
        return false;

    const quint64 flags = event.modifierFlags;
    const std::optional<quint16> code = event.keyCode;
    // A stroke without a key code matches none of the keys.
    const auto is = [&](quint16 key) { return code && *code == key; };
    // The main window's responder is the active window's; some rules ask for this window's own.
    QWidget *responder = QApplication::focusWidget();
    QWidget *own = window->focusWidget();

    // An open alert stops every rule below, so keys cannot move the focus behind it. Escape also
    // rejects it and forgets the pointer.
    if (alert) {
        if (is(Key::escape)) {
            alert->reject();
            alert = nullptr;
        }
        return true;
    }

    if (is(Key::n) && (flags & shift) && (flags & option)) {
        // An item without identifier: the name sheet, not the outside-folder panel.
        QAction item;
        createFolder(&item);
        return false;
    }

    // Plain Return goes inward, from sidebar to list to editor; with Command it goes outward, from
    // editor or preview to list to sidebar.
    if (is(Key::returnKey)) {
        if (!responder)
            return true;
        if (flags & command) {
            if (responder == notesTableView) {
                sidebarOutlineView->setFocus(Qt::ShortcutFocusReason);
                // The sidebar's current selection is applied again on arrival; with none, the
                // first row is chosen.
                const QModelIndexList selected = sidebarOutlineView->selectedRowsInOrder();
                if (selected.isEmpty())
                    sidebarOutlineView->selectRowIndexes(QList<int>{0}, false, {});
                else
                    sidebarOutlineView->selectRowIndexes(selected, false);
                return false;
            }
            if (responder == editor || isPreview(responder)) {
                notesTableView->setFocus(Qt::ShortcutFocusReason);
                return false;
            }
            return true;
        }
        if (responder == sidebarOutlineView) {
            notesTableView->selectCurrent();
            notesTableView->setFocus(Qt::ShortcutFocusReason);
            return false;
        }
        if (responder == notesTableView) {
            if (!editor->note)
                return true;
            // For this container the focus stays in the list.
            if (editor->note->container() == NoteContainer::encryptedTextPack)
                return false;
            // Preview is switched off first, so the focus lands on text that can be edited.
            if (editor->isPreviewEnabled())
                disablePreview();
            editor->setFocus(Qt::ShortcutFocusReason);
            return false;
        }
        return true;
    }

    if (is(Key::tab)) {
        // With Control the list takes the focus from anywhere, and the result is true, unlike
        // plain Tab in the list.
        if (flags & control) {
            notesTableView->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        if (responder == notesTableView) {
            notesTableView->setFocus(Qt::TabFocusReason);
            return false;
        }
    }

    // Has to stand before the Escape rule below, which does not look at Option and would take this
    // stroke too.
    if (is(Key::escape) && (flags & option)) {
        editor->startSystemCompletion();
        return true;
    }

    // Command with a full stop counts as Escape. Neither applies while another window is active or
    // while the editor holds marked text, since an input method still composing needs the key
    // itself.
    const bool escape = is(Key::escape) || ((flags & command) && event.characters == QStringLiteral("."));
    if (escape && QApplication::activeWindow() == window && UserDefaultsManagement::shouldFocusSearchOnESCKeyDown()
        && !editor->hasMarkedText()) {
        if (const auto handled = escapeKeyDown(responder))
            return *handled;
    }

    // Only a non-empty typed part of the search is saved for a later find; with an empty field, or
    // no typed part, what was saved before stays.
    if ((flags & command) && !(flags & control) && event.characters.startsWith(u'f')
        && notesTableView->getSelectedNote()) {
        if (search->text().isEmpty())
            return true;
        if (const auto typed = SearchCompletion::typedPart(search->text(), search->fieldSelection());
            typed && !typed->isEmpty())
            search->savePasteboard(*typed);
        return true;
    }

    // Typing outside a text field starts a search. Only the focus moves here, and the stroke goes
    // on through the rules below.
    if (own != editor && !isTextView(own) && !(flags & (command | control))
        && isAlphanumeric(event.characters))
        search->setFocus(Qt::ShortcutFocusReason);

    const bool controlAlone = (flags & control) && !(flags & shift) && !(flags & option);
    if (controlAlone) {
        const QString &digit = event.characters;
        if (digit.size() == 1 && digit.at(0) >= u'1' && digit.at(0) <= u'5') {
            // The digit's distance from '1' is the row: '1' selects row 0 and '3' row 2.
            sidebarOutlineView->selectRowIndexes(QList<int>{digit.at(0).unicode() - u'1'}, false, {});
            return false;
        }
        return true;
    }

    // Alt with an arrow is Back or Forward here, which the View menu's items answer.
    const bool historyKey = flags & option;
    // Right leads from the list into the note. A locked note is unlocked first, a shown preview
    // takes the focus itself, and otherwise the editor does.
    if (is(Key::right) && own == notesTableView && !historyKey) {
        if (editor->note && editor->note->isEncryptedAndLocked()) {
            unLock({editor->note});
            return true;
        }
        if (editor->isPreviewEnabled() && editor->markdownView) {
            editor->markdownView->setFocus(Qt::ShortcutFocusReason);
            return false;
        }
        focusEditArea();
        return false;
    }

    // The way back: from the preview to the list, and from the list to the sidebar, where the
    // first row is chosen if none is selected.
    if (is(Key::left) && !historyKey) {
        if (isPreview(own)) {
            notesTableView->setFocus(Qt::ShortcutFocusReason);
            return false;
        }
        if (own == notesTableView) {
            sidebarOutlineView->setFocus(Qt::ShortcutFocusReason);
            if (sidebarOutlineView->selectedRowsInOrder().isEmpty())
                sidebarOutlineView->selectRowIndexes(QList<int>{0}, false, {});
            return false;
        }
    }
    return true;
}

// Each press deals with the first thing it finds, from the innermost out, and stops there. keyDown
// has already made sure that the main window exists, which the first line depends on.
std::optional<bool> ViewController::escapeKeyDown(QWidget *responder) {
    MainWindow *window = AppDelegate::mainWindowController->window();
    window->raise();
    window->activateWindow();
    search->setSearchesMenu(nullptr);

    if (responder == editor) {
        // The selection collapses to its end: location 10 with length 5 leaves the caret at 15. A
        // bare caret falls through to the later steps.
        const TextRange selection = editor->selectedRange();
        if (selection.length > 0) {
            editor->setSelectedRange(TextRange(selection.location + selection.length, 0));
            return false;
        }
    }
    // A note name under edit in the list: its editor sits inside the list.
    if (qobject_cast<QLineEdit *>(responder) && responder != search && notesTableView->isAncestorOf(responder)) {
        notesTableView->setFocus(Qt::ShortcutFocusReason);
        return false;
    }
    // The cast gives null for no preview or for another kind of view, and the step is then
    // skipped.
    if (auto *container = qobject_cast<MPreviewContainerView *>(editor->markdownView.data());
        container && container->isFindPanelVisible) {
        container->hideFindPanel();
        if (container->webView)
            container->webView->setFocus(Qt::ShortcutFocusReason);
        return false;
    }
    if (editor->isFindBarVisible()) {
        cancelTextSearch();
        editor->setFocus(Qt::ShortcutFocusReason);
        return false;
    }
    if (auto *title = qobject_cast<TitleTextField *>(vcTitleLabel.data()); title && title->isEditing()) {
        title->editModeOff();
        notesTableView->setFocus(Qt::ShortcutFocusReason);
        return false;
    }

    // Nothing was left to close, so the remembered sidebar item, project and note are dropped
    // before the selection itself changes.
    UserDefaultsManagement::setLastSidebarItem(std::nullopt);
    UserDefaultsManagement::setLastProjectURL(std::nullopt);
    UserDefaultsManagement::setLastSelectedURL(std::nullopt);
    notesTableView->scrollToTop();
    // With notes and a sidebar row selected, one press only deselects the notes and goes to the
    // search field. The next finds no selected note and clears the sidebar, the search and the
    // editor.
    if (!notesTableView->selectionModel()->hasSelection() || sidebarOutlineView->selectedRowsInOrder().isEmpty()) {
        sidebarOutlineView->deselectAllRows();
        sidebarOutlineView->scrollToTop();
        cleanSearchAndEditArea(true, {});
        return true;
    }
    // Set before the deselection, so the flag is already true when the list's selection changes.
    UserDataService::instance().setIsNotesTableEscape(true);
    notesTableView->deselectNotes();
    search->setFocus(Qt::ShortcutFocusReason);
    return false;
}
