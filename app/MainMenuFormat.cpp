// The Format menu: the editor's Markdown commands, run on the key window's editor.
#include "app/MainMenu.h"

#include "app/EditorViewController.h"
#include "app/View/EditTextView.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("MainMenu", text); }

}

namespace MainMenu {

// Asked anew for each command, so nobody holds on to an editor that may close. The result is null
// when keyEditorController() finds no controller or the controller has no editor view, and callers
// must check it.
EditTextView *targetEditor() {
    const EditorViewController *controller = keyEditorController();
    return controller ? controller->editorView() : nullptr;
}

// The items are tied to methods of the editor class, not to an editor, so the menu can be built
// before the window has one.
void buildFormatMenu(QMainWindow &window) {
    QMenu *menu = window.menuBar()->addMenu(tr("Format"));
    menu->setObjectName(QStringLiteral("formatMenu"));
    // This helper captures by reference and must stay within the function. The handler inside it
    // outlives the call, so it copies the method pointer.
    const auto add = [&](const QString &title, const QString &name, void (EditTextView::*command)(),
                         const QKeySequence &shortcut = {}) {
        QAction *item = menu->addAction(title);
        item->setObjectName(name);
        item->setShortcut(shortcut);
        QObject::connect(item, &QAction::triggered, item, [command] {
            if (EditTextView *editor = targetEditor())
                (editor->*command)();
        });
    };
    // Each name passed to add() matches the method it runs. Bold, Italic and Underline are the
    // only items given a key here.
    add(tr("Bold"), QStringLiteral("boldMenu"), &EditTextView::boldMenu, QKeySequence(Qt::CTRL | Qt::Key_B));
    add(tr("Italic"), QStringLiteral("italicMenu"), &EditTextView::italicMenu, QKeySequence(Qt::CTRL | Qt::Key_I));
    add(tr("Underline"), QStringLiteral("underlineMenu"), &EditTextView::underlineMenu, QKeySequence(Qt::CTRL | Qt::Key_U));
    add(tr("Strikethrough"), QStringLiteral("strikeMenu"), &EditTextView::strikeMenu);
    QMenu *headings = menu->addMenu(tr("Heading"));
    headings->setObjectName(QStringLiteral("headerMenu"));
    // These items bypass add() because headerMenu() takes the item as its argument, while add()
    // accepts only methods without one. Level 3 gives the title "Heading 3" and the name
    // "format.h3"; title and name are all that differs between the six.
    for (int level = 1; level <= 6; ++level) {
        // The number is filled in after translation, so one translated text serves all levels and
        // may place the number where its language needs it.
        QAction *item = headings->addAction(tr("Heading %1").arg(level));
        item->setObjectName(QStringLiteral("format.h%1").arg(level));
        QObject::connect(item, &QAction::triggered, item, [item] {
            if (EditTextView *editor = targetEditor())
                editor->headerMenu(item);
        });
    }
    menu->addSeparator();
    add(tr("Link"), QStringLiteral("linkMenu"), &EditTextView::linkMenu);
    add(tr("Wiki Link"), QStringLiteral("wikiLinks"), &EditTextView::wikiLinks);
    add(tr("Code Span"), QStringLiteral("insertCodeSpan"), &EditTextView::insertCodeSpan);
    add(tr("Code Block"), QStringLiteral("insertCodeBlock"), &EditTextView::insertCodeBlock);
    add(tr("Insert File or Image…"), QStringLiteral("insertFileOrImage"), &EditTextView::insertFileOrImage);
    menu->addSeparator();
    add(tr("List"), QStringLiteral("insertList"), &EditTextView::insertList);
    add(tr("Ordered List"), QStringLiteral("insertOrderedList"), &EditTextView::insertOrderedList);
    add(tr("Quote"), QStringLiteral("insertQuote"), &EditTextView::insertQuote);
    add(tr("Todo"), QStringLiteral("todo"), &EditTextView::todo);
    menu->addSeparator();
    add(tr("Shift Right"), QStringLiteral("shiftRight"), &EditTextView::shiftRight);
    add(tr("Shift Left"), QStringLiteral("shiftLeft"), &EditTextView::shiftLeft);
    menu->addSeparator();
    add(tr("Move Lines Up"), QStringLiteral("moveSelectedLinesUp"), &EditTextView::moveSelectedLinesUp);
    add(tr("Move Lines Down"), QStringLiteral("moveSelectedLinesDown"), &EditTextView::moveSelectedLinesDown);
    add(tr("Clear Completed Todos"), QStringLiteral("clearCompletedTodos"), &EditTextView::clearCompletedTodos);
}

}
