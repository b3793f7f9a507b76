// The Edit menu's spelling and substitution switches, sent to the key window's editor.
#include "app/MainMenu.h"

#include "app/View/EditTextView.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace {

using MainMenu::targetEditor;

// A free function has no class to name a translation context, so it uses "MainMenu", shared with
// the rest of the bar.
QString tr(const char *text) { return QCoreApplication::translate("MainMenu", text); }

using Kind = EditTextView::TextChecking;

// One row of a submenu. The kind is read for the check mark and the toggle is run on a click;
// nothing ties the two together, so a row must name the same setting in both.
struct Switch {
    const char *title;
    const char *name;
    Kind kind;
    void (EditTextView::*toggle)(QAction *);
};

// Each item shows the state of the editor it would switch.
void addSwitches(QMenu &menu, std::initializer_list<Switch> switches) {
    for (const Switch &entry : switches) {
        QAction *item = menu.addAction(tr(entry.title));
        item->setObjectName(QString::fromLatin1(entry.name));
        item->setCheckable(true);
        // The rows last only as long as the call, so the handlers copy what they need from the
        // entry.
        QObject::connect(item, &QAction::triggered, item, [item, toggle = entry.toggle] {
            if (EditTextView *editor = targetEditor())
                (editor->*toggle)(item);
        });
        // Read again at each opening, since another window may have become key. setChecked() does
        // not emit triggered, so refreshing the mark never switches the setting. With no editor
        // the mark stays as it was.
        QObject::connect(&menu, &QMenu::aboutToShow, item, [item, kind = entry.kind] {
            if (EditTextView *editor = targetEditor())
                item->setChecked(editor->isTextCheckingEnabled(kind));
        });
    }
}

} // namespace

namespace MainMenu {

// Appends Spelling, then Substitutions, to the end of the Edit menu as it stands.
void buildTextCheckingMenus(QMenu &edit) {
    QMenu *spelling = edit.addMenu(tr("Spelling"));
    spelling->setObjectName(QStringLiteral("spellingMenu"));
    addSwitches(*spelling,
                {{"Check Spelling While Typing", "spellingMenu.continuous", Kind::continuousSpellChecking,
                  &EditTextView::toggleContinuousSpellChecking},
                 {"Correct Spelling Automatically", "spellingMenu.correction", Kind::automaticSpellingCorrection,
                  &EditTextView::toggleAutomaticSpellingCorrection}});
    QMenu *substitutions = edit.addMenu(tr("Substitutions"));
    substitutions->setObjectName(QStringLiteral("substitutionsMenu"));
    addSwitches(*substitutions,
                {{"Smart Copy/Paste", "substitutionsMenu.smartInsertDelete", Kind::smartInsertDelete,
                  &EditTextView::toggleSmartInsertDelete},
                 {"Smart Quotes", "substitutionsMenu.quotes", Kind::automaticQuoteSubstitution,
                  &EditTextView::toggleAutomaticQuoteSubstitution},
                 {"Smart Dashes", "substitutionsMenu.dashes", Kind::automaticDashSubstitution,
                  &EditTextView::toggleAutomaticDashSubstitution}});
}

} // namespace MainMenu
