#include "app/EditorViewController.h"

#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/View/EditTextView.h"
#include "app/ViewController.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Extensions/StringPredicates.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {
const QString titleSeparator = QStringLiteral(" \u203A ");
}

EditorViewController::EditorViewController(QObject *parent) : QObject(parent), m_editorUndoManager(&m_ownUndoManager) {}

EditorViewController::~EditorViewController() = default;

EditorViewController *EditorViewController::contentViewController(const QWidget *window) {
    if (!window)
        return nullptr;
    if (const MainWindowController *main = AppDelegate::mainWindowController; main && main->window() == window)
        return main->viewController();
    for (const QPointer<EditorViewController> &controller : std::as_const(AppDelegate::noteWindows)) {
        if (controller && controller->view() && controller->view()->window() == window)
            return controller;
    }
    return nullptr;
}

QUndoStack *EditorViewController::editorUndoManager() const {
    return m_editorUndoManager ? m_editorUndoManager.data() : const_cast<QUndoStack *>(&m_ownUndoManager);
}

void EditorViewController::setEditorUndoManager(QUndoStack *stack) {
    QUndoStack *wanted = stack ? stack : &m_ownUndoManager;
    if (m_editorUndoManager == wanted)
        return;
    m_editorUndoManager = wanted;
    emit editorUndoManagerChanged();
}

void EditorViewController::initView() {
    EditTextView *editor = vcEditor;
    if (!editor)
        return;
    using Kind = EditTextView::TextChecking;
    editor->setTextCheckingEnabled(Kind::grammarChecking, UserDefaultsManagement::grammarChecking());
    editor->setTextCheckingEnabled(Kind::continuousSpellChecking, UserDefaultsManagement::continuousSpellChecking());
    editor->setTextCheckingEnabled(Kind::smartInsertDelete, UserDefaultsManagement::smartInsertDelete());
    editor->setTextCheckingEnabled(Kind::automaticSpellingCorrection, UserDefaultsManagement::automaticSpellingCorrection());
    editor->setTextCheckingEnabled(Kind::automaticQuoteSubstitution, UserDefaultsManagement::automaticQuoteSubstitution());
    editor->setTextCheckingEnabled(Kind::automaticDataDetection, UserDefaultsManagement::automaticDataDetection());
    editor->setTextCheckingEnabled(Kind::automaticLinkDetection, UserDefaultsManagement::automaticLinkDetection());
    editor->setTextCheckingEnabled(Kind::automaticTextReplacement, UserDefaultsManagement::automaticTextReplacement());
    editor->setTextCheckingEnabled(Kind::automaticDashSubstitution, UserDefaultsManagement::automaticDashSubstitution());
}

void EditorViewController::focusEditArea() {
    EditTextView *editor = vcEditor.data();
    if (!editor || !editor->note || editor->isPreviewEnabled() || editor->note->isEncryptedAndLocked())
        return;
    editor->setFocus(Qt::OtherFocusReason);
}

void EditorViewController::viewDidResize() {}

// --- Titles ---

void EditorViewController::updateTitle(const std::shared_ptr<Note> &note) {
    QLineEdit *field = vcTitleLabel;
    if (!field || !note)
        return;
    QString name = note->getFileName();
    if (isValidUUID(name))
        name.clear();
    const std::shared_ptr<Project> project = note->project();
    QString text = project ? project->getNestedLabel() : QString();
    if (!name.isEmpty())
        text += titleSeparator + name;
    field->setText(text);
    if (field->hasFocus())
        field->setCursorPosition(0);
    if (QWidget *content = view())
        content->window()->setWindowTitle(field->text());
}

void EditorViewController::dropTitle() {
    QString name = QGuiApplication::applicationDisplayName();
    if (name.isEmpty())
        name = QStringLiteral("Quirnel");
    if (vcTitleLabel)
        vcTitleLabel->setText(name);
    if (QWidget *content = view())
        content->window()->setWindowTitle(name);
}

void EditorViewController::restoreScrollPosition() {
    EditTextView *editor = vcEditor;
    if (!editor)
        return;
    const TextStorage *text = editor->textStorage();
    const std::optional<int> saved = editor->note ? editor->note->scrollPosition() : std::nullopt;
    if (saved && text && !text->isEmpty()) {
        QTextCursor glyph(editor->document());
        glyph.setPosition(int(std::clamp<qsizetype>(*saved, 0, text->length() - 1)));
        QScrollBar *bar = editor->verticalScrollBar();
        bar->setValue(bar->value() + editor->cursorRect(glyph).top());
    }
    editor->isScrollPositionSaverLocked = false;
}
