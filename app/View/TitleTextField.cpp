#include "app/View/TitleTextField.h"

#include "app/Helpers/Alert.h"
#include "app/View/EditorHost.h"
#include "app/View/TitleRename.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>

TitleTextField::TitleTextField(QWidget *parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("titleTextField"));
    setReadOnly(true);
    setFrame(false);
    // A label until a rename makes it editable.
    QPalette flat = palette();
    flat.setColor(QPalette::Base, Qt::transparent);
    setPalette(flat);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (isEditing())
            textDidEndEditing();
    });
}

std::shared_ptr<Note> TitleTextField::note() const {
    return host ? host->editorNote() : nullptr;
}

void TitleTextField::updateTitle(const std::shared_ptr<Note> &note) {
    // Above an editor, the field shows what its controller makes of the note.
    if (host && host->isTitleLabel(this)) {
        host->updateTitle(note);
        return;
    }
    setText(note->getTitle().value_or(note->getFileName()));
    setCursorPosition(0);
}

void TitleTextField::editModeOn() {
    setEnabled(true);
    setReadOnly(false);
    setFocus(Qt::OtherFocusReason);
    if (const std::shared_ptr<Note> current = note()) {
        // The user edits the file name, not the title shown.
        setText(current->getFileName());
        selectAll();
    }
}

void TitleTextField::focusInEvent(QFocusEvent *event) {
    if (isEditing()) {
        if (const std::shared_ptr<Note> current = note(); current && text() != current->getFileName())
            setText(current->getFileName());
    }
    QLineEdit::focusInEvent(event);
}

void TitleTextField::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && !isEditing()) {
        event->accept();
        emit doubleClicked();
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
}

void TitleTextField::editModeOff() {
    setReadOnly(true);
    if (const std::shared_ptr<Note> current = note())
        updateTitle(current);
}

void TitleTextField::textDidEndEditing() {
    const std::shared_ptr<Note> current = note();
    // An alert takes the focus, which would end the edit a second time.
    if (!current || m_ending)
        return;
    m_ending = true;
    // An unlocked encrypted note is locked before its file moves, so nothing of its open copy
    // is written to the old place afterwards.
    const TitleRename::Result result = TitleRename::rename(*current, text(), [this, current] {
        if (host && current->isUnlocked())
            host->lockUnlocked({current});
    });
    switch (result.outcome) {
    case TitleRename::Outcome::keepEditing:
        break;
    case TitleRename::Outcome::invalid:
    case TitleRename::Outcome::failed:
        // Nothing moved: the typed name stays for the user to mend.
        Alert::show(QMessageBox::Critical, this, result.alert, QString());
        setFocus(Qt::OtherFocusReason);
        break;
    case TitleRename::Outcome::exists:
        updateTitle(current);
        updateNotesTableView();
        editModeOff();
        Alert::show(QMessageBox::Critical, this, result.alert, QString());
        break;
    case TitleRename::Outcome::unchanged:
        updateNotesTableView();
        editModeOff();
        break;
    case TitleRename::Outcome::renamed:
        updateTitle(current);
        updateNotesTableView();
        if (host)
            host->reSort(current);
        editModeOff();
        break;
    }
    m_ending = false;
}

void TitleTextField::updateNotesTableView() {
    const std::shared_ptr<Note> current = note();
    // The row is the main list's, whichever editor the field names.
    if (current && host) {
        const bool lockedPack = current->container() == NoteContainer::encryptedTextPack && !current->isUnlocked();
        const std::shared_ptr<Project> project = current->project();
        if (lockedPack || !project || !project->settings.isFirstLineAsTitle())
            host->reloadRow(current);
    }
    if (restoreResponder)
        restoreResponder->setFocus(Qt::OtherFocusReason);
}

void TitleTextField::keyPressEvent(QKeyEvent *event) {
    // Ctrl+C copies the whole field, in edit mode or not; with Shift it belongs to others.
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::ControlModifier) {
        QApplication::clipboard()->setText(text());
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_C && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool TitleTextField::event(QEvent *event) {
    // Shortcuts of the window come first, except the field's own copy.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}
