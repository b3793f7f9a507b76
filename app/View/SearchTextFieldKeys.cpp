// The keys of the search field: into the list, the sidebar or the editor, Return's note, and
// deleting, which stops the completion.
#include "app/View/SearchTextField.h"

#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchCompletion.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Extensions/Graphemes.h"
#include "core/GlobalShortcut.h"

#include <QKeyEvent>
#include <QTimer>

namespace {

// These are compared with KeyStroke::keyCode, not with Qt::Key values. Return and Enter are
// separate codes that map to the same commands, but doCommandBy carries out "noop:" for
// returnKeyCode alone.
constexpr quint16 returnKeyCode = 36;
constexpr quint16 tabKeyCode = 48;
constexpr quint16 deleteKeyCode = 51;
constexpr quint16 escapeKeyCode = 53;
constexpr quint16 enterKeyCode = 76;
constexpr quint16 forwardDeleteKeyCode = 117;
constexpr quint16 leftArrowKeyCode = 123;
constexpr quint16 downArrowKeyCode = 125;

}

std::optional<QString> SearchTextField::commandSelector(const KeyStroke &stroke) {
    if (!stroke.keyCode)
        return std::nullopt;
    // Other flag bits are masked off first, since the comparisons below are exact and a stray bit
    // would make them fail.
    const quint64 modifiers = stroke.modifierFlags & ModifierFlags::deviceIndependent;
    switch (*stroke.keyCode) {
    case downArrowKeyCode:
        if (modifiers == 0)
            return QStringLiteral("moveDown:");
        break;
    case escapeKeyCode:
        if (modifiers == 0)
            return QStringLiteral("cancelOperation:");
        break;
    case deleteKeyCode:
        if (modifiers == 0 || modifiers == ModifierFlags::shift)
            return QStringLiteral("deleteBackward:");
        if (modifiers == ModifierFlags::command)
            return QStringLiteral("deleteWordBackward:");
        break;
    case returnKeyCode:
    case enterKeyCode:
        // Tested in order of precedence: command wins over control, and control over option.
        // Command with option gives "noop:", control with option leaves the key to the line edit,
        // and shift alone still gives "insertNewline:".
        if (modifiers & ModifierFlags::command)
            return QStringLiteral("noop:");
        if (modifiers & ModifierFlags::control)
            break;
        if (modifiers & ModifierFlags::option)
            return QStringLiteral("insertNewlineIgnoringFieldEditor:");
        return QStringLiteral("insertNewline:");
    case tabKeyCode:
        if (modifiers == 0)
            return QStringLiteral("insertTab:");
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Runs for a key press, and again without an event when searchResult releases a Return that was
// waiting. Only "noop:" looks at the event.
bool SearchTextField::doCommandBy(const QString &selector, const std::optional<KeyStroke> &event) {
    SearchHost *controller = host;
    // Every command reads or enters the editor as the list's selection has it.
    if (NotesTableView *list = controller ? controller->noteListView() : nullptr)
        list->showSelectedNoteNow();
    EditTextView *editor = controller ? controller->mainEditor() : nullptr;

    if (selector == u"moveDown:") {
        // The list gets the focus when the key is let go (keyUp).
        if (hasFieldEditor()) {
            // Dropping the selected completion first means addRecent records what was typed:
            // "meeting" with "ting" selected becomes "mee".
            if (const auto typed = SearchCompletion::withoutCompletion(text(), fieldSelection()))
                setText(*typed);
        }
        addRecent(text());
        return true;
    }
    if (selector == u"cancelOperation:") {
        stopCompletion();
        return true;
    }
    if (selector == u"deleteBackward:") {
        // Must come before the deletion: backspace() emits textEdited, which runs search() at
        // once, and that would put the completion back from lastQuery. With a completion selected,
        // only the selected part is deleted.
        stopCompletion();
        backspace();
        return true;
    }
    if (selector == u"deleteWordBackward:") {
        stopCompletion();
        // Without a selection the previous word is selected so that del() removes it; an existing
        // selection is all that goes.
        if (!hasSelectedText())
            cursorWordBackward(true);
        del();
        // search() lifts skipAutocomplete once the text is longer than this, so it has to be the
        // length after the deletion.
        lastQueryLength = Graphemes::count(text());
        return true;
    }
    if (selector == u"insertNewline:" || selector == u"insertNewlineIgnoringFieldEditor:") {
        if (!isSearchSettled()) {
            returnOnceSettled(selector);
            return true;
        }
        // Without a selected note the names stay empty, acceptedText gives none, and Return makes
        // a new note.
        std::optional<SearchCompletion::NoteNames> names;
        if (const std::shared_ptr<Note> selected = editor ? editor->getSelectedNote() : nullptr)
            names = SearchCompletion::NoteNames{selected->title(), selected->fileName()};
        if (const auto accepted = SearchCompletion::acceptedText(text(), names)) {
            if (*accepted != text())
                setText(*accepted);
            markCompleteonAsSuccess();
            // An encrypted text pack keeps its preview and just gets the focus. For other notes
            // the preview is turned off first, and the editor is refilled and focused on the next
            // turn of the event loop.
            if (!editor || !editor->isPreviewEnabled() ||
                (editor->note && editor->note->container() == NoteContainer::encryptedTextPack)) {
                if (controller)
                    QTimer::singleShot(0, this, [this] {
                        // The host is read again when the timer fires, because it may be gone by
                        // then.
                        if (SearchHost *controller = host)
                            controller->focusEditArea();
                    });
            } else {
                editor->disablePreviewEditorAndNote();
                QTimer::singleShot(0, this, [this] {
                    SearchHost *controller = host;
                    if (!controller)
                        return;
                    controller->refillEditor(false);
                    if (EditTextView *shown = controller->mainEditor())
                        shown->setFocus(Qt::OtherFocusReason);
                });
            }
        } else {
            // The new note empties the field, so nothing is recorded below.
            if (controller)
                controller->makeNote(this);
            return true;
        }
        addRecent(text());
        return true;
    }
    if (selector == u"insertTab:") {
        markCompleteonAsSuccess();
        if (editor && editor->isPreviewEnabled()) {
            // The editor is the timer's context, so the lambda does not run once the editor is
            // destroyed.
            QTimer::singleShot(0, editor, [editor] {
                if (QWidget *preview = editor->markdownView)
                    preview->setFocus(Qt::TabFocusReason);
            });
        } else if (controller) {
            controller->focusEditArea();
        }
        if (editor)
            editor->scrollToCursor();
        return true;
    }
    if (selector == u"noop:") {
        // On false, keyPressEvent still accepts the key, so the line edit never sees an unused
        // "noop:".
        if (!event || event->keyCode != returnKeyCode || !(event->modifierFlags & ModifierFlags::command))
            return false;
        // A new note even when one of that name exists.
        if (controller)
            controller->makeNote(this);
        return true;
    }
    return false;
}

bool SearchTextField::isSearchSettled() const {
    const SearchHost *controller = host;
    // A field without a host has no list to wait for and counts as settled. returnOnceSettled
    // relies on this when it uses the host unchecked.
    return !controller || (controller->firstListShown() && !m_searchPending);
}

void SearchTextField::returnOnceSettled(const QString &selector) {
    // Set before searching, because searchResult looks for it when the list arrives. If search 5
    // is pending, search() below starts number 6, and a late result 5 no longer matches
    // m_searchSerial, so it cannot release the Return.
    m_waitingReturn = selector;
    SearchHost *controller = host;
    if (controller->firstListShown()) {
        // Searched again: a rebuild that Escape dropped would never answer.
        search();
        return;
    }
    // A second Return before the first list only replaces the waiting command; one connection
    // serves both.
    if (m_firstListWait)
        return;
    // The lists of the start were built over part of the library: the text is searched again.
    m_firstListWait = controller->onFirstListApplied(this, [this] {
        // The connection serves one list. The member is emptied as well, so a later wait can
        // connect again. An edit or Escape in the meantime has reset m_waitingReturn, and then
        // nothing is searched.
        disconnect(std::exchange(m_firstListWait, {}));
        if (m_waitingReturn)
            search();
    });
}

// Leaves m_searchPending as it is, so a Return after a dropped rebuild counts as unsettled and
// searches again. lastQueryLength stays too, as the mark the text must outgrow: after "mee" is cut
// to "me" the length is 2, and typing a third character allows completion again.
void SearchTextField::stopCompletion() {
    m_waitingReturn.reset();
    skipAutocomplete = true;
    lastQuery.clear();
    filterQueue.cancelAllOperations();
    m_answering.reset();
}

void SearchTextField::keyUp(const KeyStroke &event) {
    SearchHost *controller = host;
    // With Alt or Ctrl an arrow is a menu key here (Back, Forward): its release moves nothing.
    if (!event.keyCode || (event.modifierFlags & (ModifierFlags::option | ModifierFlags::command)))
        return;
    switch (*event.keyCode) {
    case downArrowKeyCode:
        // Second half of "moveDown:": the press trimmed the text, and the release moves the focus
        // and selects in the list.
        if (controller) {
            controller->focusTable();
            if (NotesTableView *list = controller->noteListView())
                list->selectCurrent();
        }
        break;
    case leftArrowKeyCode:
        // Only in an empty field; otherwise the arrow just moves the caret. If the sidebar has no
        // selected row, its first one is selected.
        if (SidebarOutlineView *sidebar = controller ? controller->sidebarView() : nullptr;
            sidebar && text().isEmpty()) {
            sidebar->setFocus(Qt::OtherFocusReason);
            QModelIndexList rows = sidebar->selectedRowsInOrder();
            if (rows.isEmpty())
                rows.append(sidebar->rowAt(0));
            sidebar->selectRowIndexes(rows, false);
        }
        break;
    case deleteKeyCode:
    // Forward delete has no command, so its release is what stops the completion. The search begun
    // by the press has already started, but its result reads the flag when it arrives.
    case forwardDeleteKeyCode:
        skipAutocomplete = true;
        break;
    default:
        break;
    }
}

// Resets the completion state, so the next editing session starts without a leftover completion or
// a block on new ones.
void SearchTextField::textDidEndEditing() {
    skipAutocomplete = false;
    lastQuery.clear();
    lastQueryLength = 0;
    addRecent(text());
}

bool SearchTextField::event(QEvent *event) {
    // Ends the hold taken in search(), now that the list has had its turn to repaint.
    if (event->type() == listShownEvent()) {
        // Unless a newer search waits for its list.
        if (!m_searchPending)
            m_answering.reset();
        return true;
    }
    // Tab is the field's command, before the focus chain sees it.
    if (event->type() == QEvent::KeyPress) {
        // Only Tab without modifiers matches; Shift+Tab goes on to QLineEdit and the focus chain.
        if (const auto stroke = KeyStroke::from(*static_cast<QKeyEvent *>(event));
            stroke && commandSelector(*stroke) == u"insertTab:") {
            doCommandBy(QStringLiteral("insertTab:"), stroke);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void SearchTextField::keyPressEvent(QKeyEvent *event) {
    if (const auto stroke = KeyStroke::from(*event)) {
        // Keys without a command, and commands that return false, fall through to QLineEdit, which
        // does the ordinary typing.
        if (const auto selector = commandSelector(*stroke)) {
            // A "noop:" the field does not take does nothing either.
            if (doCommandBy(*selector, stroke) || *selector == u"noop:") {
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void SearchTextField::keyReleaseEvent(QKeyEvent *event) {
    if (const auto stroke = KeyStroke::from(*event))
        keyUp(*stroke);
    // Accepted whether or not keyUp acted, so the release does not travel on to the parent widget.
    event->accept();
}

void SearchTextField::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    // The window going to the back or a menu opening does not end the editing.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        textDidEndEditing();
}
