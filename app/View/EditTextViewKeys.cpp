// Key presses before Qt sees them: the third backtick, closing brackets, opening the link under
// the caret, and the pointer over links while modifiers change.
#include "app/View/EditTextView.h"

#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/RegularExpression.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/FileManagerReveal.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QTextCursor>

#include <array>
#include <utility>

namespace Key = AttributedStringKey;

namespace {

// Decides for key events whether the editor acts on them itself or passes them on. event() can
// claim a shortcut first; keyPressEvent then tries its cases in a fixed order: fence, Shift with
// an arrow, no note, bracket pair, link key, plain typing. Where a key goes through typeKey, the
// edit is reported with didChangeText only if textDidChange fired meanwhile. openLinkAtCaret finds
// the link with the same helper that event() uses and then shares convertToURL and openLinkURL
// with the mouse code.
constexpr std::array<std::pair<QChar, QChar>, 4> bracketPairs{{
    {u'(', u')'},
    {u'[', u']'},
    {u'{', u'}'},
    {u'"', u'"'},
}};

const RegularExpression &emailPattern() {
    static const RegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
                       "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$"),
        RegularExpression::Option::caseInsensitive);
    return pattern;
}

// The keypad flag is dropped because isOpenLinkKey compares the modifiers for equality, and an
// extra flag would make that fail.
Qt::KeyboardModifiers modifiersOf(const QKeyEvent *event) { return event->modifiers() & ~Qt::KeypadModifier; }

bool isOpenLinkKey(const QKeyEvent *event) {
    return event->key() == Qt::Key_O && modifiersOf(event) == Qt::ControlModifier;
}

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
}

// The link text under the caret; the caret after the last character of the text still counts.
std::optional<QString> linkAtCaret(const AttributedString &text, qsizetype caret) {
    // With ten characters and the caret at 10, the attribute is read at 9. In an empty text the
    // caret stays 0 and the next check ends the lookup.
    if (caret == text.length() && caret > 0)
        --caret;
    if (caret < 0 || caret >= text.length())
        return std::nullopt;
    const QVariant link = text.attribute(Key::link, caret);
    // A link may be stored as a URL or as plain text; both come back as text, which is what the
    // address pattern is matched against. A value of another type, or none, counts as no link.
    if (link.typeId() == QMetaType::QUrl)
        return link.toUrl().toString();
    if (link.typeId() == QMetaType::QString)
        return link.toString();
    return std::nullopt;
}

} // namespace

bool EditTextView::event(QEvent *event) {
    // A shortcut edits as a key does: a note short enough is all put in before it is decided on.
    if (event->type() == QEvent::ShortcutOverride)
        fillRestNow();
    // A window shortcut on Ctrl+O must not take the key while a link stands under the caret.
    if (event->type() == QEvent::ShortcutOverride && note && m_textStorage) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isOpenLinkKey(key) && linkAtCaret(m_textStorage->attributedString(), selectedRange().location)) {
            // Accepting a ShortcutOverride makes Qt send the key as an ordinary key press instead
            // of firing the shortcut, so it reaches the link case in keyPressEvent.
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void EditTextView::keyPressEvent(QKeyEvent *event) {
    // The destructor runs on every return below, so the note gets the selection as it stands after
    // the key was handled, whichever case took it.
    struct SaveSelection {
        EditTextView &view;
        ~SaveSelection() { view.saveSelectedRange(); }
    } const saveSelection{*this};
    fillRestNow();

    const TextRange selection = selectedRange();
    const QString characters = event->text();
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    if (isModifierKey(event->key()))
        updateCursorForMouse(modifiers);

    bool changed = false;
    // Listens only while typeKey runs, so changed tells whether this very key altered the text.
    // The connection holds a reference to a local variable and must be cut before the method
    // returns.
    const auto type = [&] {
        const QMetaObject::Connection watch = connect(this, &EditTextView::textDidChange, this, [&changed] { changed = true; });
        typeKey(event);
        disconnect(watch);
    };

    // Two backticks and a third make a fence, never a pair.
    if (characters == QStringLiteral("`") && selection.isEmpty() && selection.location >= 2 && m_textStorage &&
        QStringView(m_textStorage->string()).mid(selection.location - 2, 2) == u"``") {
        if (typeOverClosingFence())
            return;
        type();
        if (changed)
            didChangeText();
        return;
    }
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_Left ||
                       event->key() == Qt::Key_Right;
    // Extending a selection goes straight to QTextEdit. This stands before the check for a note,
    // so it works without one too.
    if (arrow && modifiers.testFlag(Qt::ShiftModifier)) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    if (!note) {
        event->accept();
        return;
    }
    // Bracket handling may come before the link key because it turns down keys held with Ctrl.
    if (UserDefaultsManagement::autocloseBrackets() && handleAutocloseBrackets(event))
        return;
    if (isOpenLinkKey(event)) {
        openLinkAtCaret();
        event->accept();
        return;
    }
    type();
    if (changed)
        didChangeText();
    // Runs after didChangeText, and not for a space that left the text as it was.
    if (changed && characters == QStringLiteral(" "))
        boxTypedTask();
}

void EditTextView::keyReleaseEvent(QKeyEvent *event) {
    // QKeyEvent gives the modifiers as they are after the event, so letting go of Ctrl reaches
    // updateCursorForMouse without Ctrl.
    QTextEdit::keyReleaseEvent(event);
    if (isModifierKey(event->key()))
        updateCursorForMouse(modifiersOf(event));
}

void EditTextView::inputMethodEvent(QInputMethodEvent *event) {
    fillRestNow();
    // Set before typeInputMethod so that code run from there sees the new state. While a
    // composition is still open the change is not reported; an event with an empty preedit string
    // reports it.
    m_hasMarkedText = !event->preeditString().isEmpty();
    bool changed = false;
    const QMetaObject::Connection watch = connect(this, &EditTextView::textDidChange, this, [&changed] { changed = true; });
    typeInputMethod(event);
    disconnect(watch);
    if (changed && !m_hasMarkedText)
        didChangeText();
}

// Returns true when the key is used up; on false keyPressEvent goes on and types it. Shift is let
// through, since many keyboard layouts need it for brackets.
bool EditTextView::handleAutocloseBrackets(QKeyEvent *event) {
    const QString characters = event->text();
    if (characters.length() != 1 || !m_textStorage || isReadOnly() ||
        (modifiersOf(event) & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QChar typed = characters.at(0);
    const TextRange selection = selectedRange();
    const QString &text = m_textStorage->string();

    const bool closing = std::any_of(bracketPairs.begin(), bracketPairs.end(), [typed](const auto &pair) { return pair.second == typed; });
    // With "()" and the caret at 1, typing ")" only moves the caret to 2. This has to come before
    // the search for an opening half: the quote is both halves, and would otherwise put a new pair
    // before the one already there.
    if (closing && selection.isEmpty() && selection.location < text.length() && text.at(selection.location) == typed) {
        setSelectedRange(TextRange(selection.location + 1, 0));
        return true;
    }
    const auto pair = std::find_if(bracketPairs.begin(), bracketPairs.end(), [typed](const auto &p) { return p.first == typed; });
    if (pair == bracketPairs.end())
        return false;

    // Both halves join the typing step, so one undo takes the pair.
    const bool wasTyping = m_textStorage->isTyping();
    m_textStorage->setTyping(true);
    QTextCursor cursor = textCursor();
    if (selection.isEmpty()) {
        cursor.insertText(QString(pair->first));
        cursor.insertText(QString(pair->second));
        cursor.movePosition(QTextCursor::PreviousCharacter);
        setTextCursor(cursor);
    } else {
        // The closing half goes in first, so the start of the selection is still right for the
        // opening one. A selection from 2 to 5 gets its closing half at 5 and its opening half at
        // 2, and the same text is then selected from 3 to 6.
        cursor.setPosition(int(selection.upperBound()));
        cursor.insertText(QString(pair->second));
        cursor.setPosition(int(selection.location));
        cursor.insertText(QString(pair->first));
        setSelectedRange(TextRange(selection.location + 1, selection.length));
    }
    // Puts back the value found, so a typing step already under way is not ended here.
    m_textStorage->setTyping(wasTyping);
    didChangeText();
    return true;
}

// The result tells whether a link stood at the caret, not whether something opened.
bool EditTextView::openLinkAtCaret() {
    if (!m_textStorage)
        return false;
    const std::optional<QString> link = linkAtCaret(m_textStorage->attributedString(), selectedRange().location);
    if (!link)
        return false;
    // A bare address has no scheme of its own, so it is caught before convertToURL would take it
    // for a relative link.
    if (emailPattern().firstMatch(*link, TextRange(0, link->length()))) {
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + *link));
        return true;
    }
    if (const std::optional<QUrl> url = convertToURL(*link))
        openLinkURL(*url, *link);
    return true;
}

void EditTextView::updateCursorForMouse(Qt::KeyboardModifiers modifiers) {
    // A modifier pressed or let go over the text: the pointer as a move there would set it.
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    // Outside the viewport the pointer is over something else and is left alone.
    if (viewport()->rect().contains(point))
        updatePointer(point, modifiers);
}
