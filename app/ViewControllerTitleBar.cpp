// The main window's title bar over the editor and its rename, the subfolder toggle and its menu item.
#include "app/ViewController.h"

#include "app/AppDelegate.h"
#include "app/Helpers/TitleBarIcons.h"
#include "app/MainWindowController.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/TitleBarView.h"
#include "app/View/TitleTextField.h"
#include "core/Business/Note.h"
#include "core/UserDefaultsManagement.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPalette>
#include <QToolButton>

namespace {

// Object name of the menu item. findItem looks it up both to keep configureMainWindowCommands from
// adding a second one and to let updateSubfolderToggle set its tick, so both must use this same
// string.
const QString subfolderItem = QStringLiteral("view.toggleSubfolderNotes");

// A double click on a row of the list opens its note in a window of its own.
class RowDoubleClick : public QObject {
public:
    // The viewport is the parent, so the filter lives no longer than the widget it watches. The
    // controller is held as a plain reference and must outlive the list.
    RowDoubleClick(ViewController &controller, NotesTableView &list)
        : QObject(list.viewport()), m_controller(controller), m_list(list) {}

protected:
    // The filter sits on the viewport, not on the list, so the event's position is already in the
    // coordinates indexAt expects.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            const auto *click = static_cast<QMouseEvent *>(event);
            if (click->button() == Qt::LeftButton)
                m_controller.doubleClickOnNotesTable(m_list.indexAt(click->position().toPoint()));
        }
        // Not consumed, even after a double click was passed on: the list still does its own
        // handling of every event.
        return false;
    }

private:
    ViewController &m_controller;
    NotesTableView &m_list;
};

// The effect is made on the first call, belongs to the widget from then on and is reused later. A
// widget at opacity 0 still counts as visible for its layout, so fading the buttons never shifts
// the title beside them.
void setOpacity(QWidget *view, qreal opacity) {
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

// The search row holds the search field; the toggle stands right after it.
QBoxLayout *rowOf(QWidget *field) {
    // Looks one level down only: the row must be a box layout nested directly in the layout of the
    // field's parent. A field placed straight in that outer layout gives null, and then no
    // subfolder toggle is made.
    QWidget *parent = field ? field->parentWidget() : nullptr;
    if (!parent || !parent->layout())
        return nullptr;
    QLayout *outer = parent->layout();
    for (int at = 0; at < outer->count(); ++at) {
        // layout() is null for items that hold a widget or a spacer, and the cast passes that null
        // on, so such items are skipped.
        if (auto *row = qobject_cast<QBoxLayout *>(outer->itemAt(at)->layout()); row && row->indexOf(field) >= 0)
            return row;
    }
    return nullptr;
}

// Null when the view is missing or its window is not a QMainWindow; callers then leave the menu
// alone.
QMenuBar *menuBarOf(const QWidget *view) {
    auto *window = view ? qobject_cast<QMainWindow *>(view->window()) : nullptr;
    return window ? window->menuBar() : nullptr;
}

// Searches the direct items of each top-level menu, not their submenus. The holder is written only
// on a match, so a caller should start it at null.
QAction *findItem(const QMenuBar &bar, const QString &identifier, QMenu **holder = nullptr) {
    for (QAction *top : bar.actions()) {
        QMenu *menu = top->menu();
        if (!menu)
            continue;
        for (QAction *item : menu->actions()) {
            if (item->objectName() == identifier) {
                if (holder)
                    *holder = menu;
                return item;
            }
        }
    }
    return nullptr;
}

} // namespace

// Runs from viewDidLoad after configureEditor, which has set the editor up by then. The title
// buttons, the toggle and the menu item each depend on their own widgets, so one that can't be
// placed does not hold back the others.
void ViewController::configureMainWindowCommands() {
    // The title bar gets its buttons, shown while the pointer is over it, and the double click
    // that starts a rename.
    auto *bar = titleBarView ? qobject_cast<QBoxLayout *>(titleBarView->layout()) : nullptr;
    // The check for an existing button view also protects the connection below: connected twice,
    // one double click would call switchTitleToEditMode twice.
    if (bar && titleLabel && !titleBarAdditionalView) {
        connect(titleLabel, &TitleTextField::doubleClicked, this, &ViewController::switchTitleToEditMode);
        titleBarAdditionalView = new QWidget(titleBarView);
        titleBarAdditionalView->setObjectName(QStringLiteral("titleBarAdditionalView"));
        auto *buttons = new QHBoxLayout(titleBarAdditionalView);
        buttons->setContentsMargins(0, 0, 0, 0);
        previewButton = new QToolButton(titleBarAdditionalView);
        previewButton->setObjectName(QStringLiteral("previewButton"));
        previewButton->setIcon(TitleBarIcons::preview());
        previewButton->setToolTip(tr("Preview"));
        previewButton->setAutoRaise(true);
        previewButton->setCheckable(true);
        previewButton->setFocusPolicy(Qt::NoFocus);
        previewButton->setChecked(editor && editor->isPreviewEnabled());
        connect(previewButton, &QToolButton::clicked, this, [this] { togglePreview(previewButton); });
        buttons->addWidget(previewButton);
        lockUnlock = new QToolButton(titleBarAdditionalView);
        lockUnlock->setObjectName(QStringLiteral("lockUnlock"));
        lockUnlock->setIcon(TitleBarIcons::lock(false));
        lockUnlock->setToolTip(tr("Lock"));
        lockUnlock->setAutoRaise(true);
        lockUnlock->setFocusPolicy(Qt::NoFocus);
        connect(lockUnlock, &QToolButton::clicked, this, [this] { toggleNotesLock(lockUnlock); });
        buttons->addWidget(lockUnlock);
        bar->addWidget(titleBarAdditionalView);
        setOpacity(titleBarAdditionalView, 0);
        // The closure is stored in the title bar view, so it holds the controller weakly and does
        // nothing once that has gone.
        titleBarView->onMouseExitedClosure = [weak = QPointer<ViewController>(this)] {
            if (weak && weak->titleBarAdditionalView)
                setOpacity(weak->titleBarAdditionalView, 0);
        };
        titleBarView->onMouseEnteredClosure = [weak = QPointer<ViewController>(this)] {
            // Without the isEditing check, moving the pointer over the bar during a rename would
            // bring back the buttons that switchTitleToEditMode has hidden.
            if (!weak || !weak->titleBarAdditionalView || (weak->titleLabel && weak->titleLabel->isEditing()))
                return;
            // The lock shows the editor's note as it is now, and goes without a note.
            const std::shared_ptr<Note> note = weak->editor ? weak->editor->note : nullptr;
            if (weak->lockUnlock) {
                if (note)
                    weak->lockUnlock->setIcon(TitleBarIcons::lock(note->isEncryptedAndLocked()));
                weak->lockUnlock->setVisible(note != nullptr);
            }
            setOpacity(weak->titleBarAdditionalView, 1);
        };
    }
    if (notesTableView && !notesTableView->viewport()->findChild<RowDoubleClick *>())
        notesTableView->viewport()->installEventFilter(new RowDoubleClick(*this, *notesTableView));

    // The subfolder toggle, after the search field.
    if (QBoxLayout *row = rowOf(search); row && !subfolderToggle) {
        // A row was found, so the search field and its parent are known to exist here.
        subfolderToggle = new QToolButton(search->parentWidget());
        subfolderToggle->setObjectName(QStringLiteral("subfolderToggle"));
        subfolderToggle->setAutoRaise(true);
        subfolderToggle->setFocusPolicy(Qt::NoFocus);
        subfolderToggle->setToolButtonStyle(Qt::ToolButtonIconOnly);
        subfolderToggle->setAccessibleName(tr("Show Notes from Subfolders"));
        subfolderToggle->setIconSize(QSize(15, 15));
        connect(subfolderToggle, &QToolButton::clicked, this, &ViewController::toggleSubfolderNotes);
        row->insertWidget(row->indexOf(search) + 1, subfolderToggle);
    }
    if (subfolderToggle)
        updateSubfolderToggle();

    // Once, right after "Show Sidebar".
    if (QMenuBar *bar = menuBarOf(view())) {
        QMenu *menu = nullptr;
        QAction *sidebarItem = findItem(*bar, QStringLiteral("view.toggleSidebar"), &menu);
        if (sidebarItem && !findItem(*bar, subfolderItem)) {
            const QList<QAction *> items = menu->actions();
            const qsizetype at = items.indexOf(sidebarItem);
            QAction *item = new QAction(tr("Show Notes from Subfolders"), menu);
            item->setObjectName(subfolderItem);
            item->setCheckable(true);
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
            // In every window, as the menu's other keys.
            item->setShortcutContext(Qt::ApplicationShortcut);
            item->setIcon(TitleBarIcons::subfolders(true, menu->palette().color(QPalette::WindowText)));
            connect(item, &QAction::triggered, this, &ViewController::toggleSubfolderNotes);
            // With the sidebar item at 2 of 5, the new one goes before the item at 3. With it
            // last, at 4, there is no item 5, and a null position appends to the menu.
            menu->insertAction(at + 1 < items.size() ? items.at(at + 1) : nullptr, item);
            // The earlier call ran before this item existed, so its tick is set here.
            updateSubfolderToggle();
        }
    }
}

// Brings the button and the menu item in line with the stored setting, which it only reads.
// Setting the tick does not emit triggered, so this can't set off another toggle.
void ViewController::updateSubfolderToggle() {
    const bool on = UserDefaultsManagement::showSubfolderNotes();
    if (subfolderToggle) {
        const QPalette &palette = subfolderToggle->palette();
        const QColor colour = on ? palette.color(QPalette::Highlight) : palette.color(QPalette::PlaceholderText);
        subfolderToggle->setIcon(TitleBarIcons::subfolders(on, colour));
        // Both texts spell out the shortcut given to the menu item, so a change of the key has to
        // be made here too.
        subfolderToggle->setToolTip(
            on ? tr("Showing notes from subfolders too. Click to show only this folder's notes (Ctrl+Alt+S)")
               : tr("Showing only this folder's notes. Click to include subfolders (Ctrl+Alt+S)"));
    }
    if (QMenuBar *bar = menuBarOf(view())) {
        if (QAction *item = findItem(*bar, subfolderItem))
            item->setChecked(on);
    }
}

void ViewController::toggleSubfolderNotes() {
    // Flipped first, because updateSubfolderToggle reads the setting back.
    UserDefaultsManagement::setShowSubfolderNotes(!UserDefaultsManagement::showSubfolderNotes());
    updateSubfolderToggle();
    // The note is kept rather than its row, since the rebuilt list may hold it elsewhere, say at
    // row 3 instead of 7.
    const std::shared_ptr<Note> selected = notesTableView ? notesTableView->getSelectedNote() : nullptr;
    buildSearchQuery();
    updateTable([weak = QPointer<ViewController>(this), selected] {
        if (!weak || !weak->notesTableView)
            return;
        NotesTableView *list = weak->notesTableView;
        list->refreshVisibleHeaders();
        if (!selected)
            return;
        // No index means the new list does not hold the note, as can happen when subfolders are
        // turned off; nothing is reselected then.
        if (const std::optional<int> row = list->getIndex(selected)) {
            list->selectRowIndexes({*row}, false);
            list->scrollTo(list->model()->index(*row, 0));
        }
    });
}

void ViewController::switchTitleToEditMode() {
    // With no note selected there is nothing to rename, so the double click counts as one on the
    // window's title bar.
    if (!notesTableView || notesTableView->selectionModel()->selectedRows().isEmpty()) {
        if (AppDelegate::mainWindowController)
            AppDelegate::mainWindowController->handleTitleBarDoubleClick();
        return;
    }
    if (!titleLabel)
        return;
    // The field shows the file name, a UUID one included, while it is edited.
    titleLabel->editModeOn();
    // They stay hidden until the pointer next enters the bar after editing has ended.
    if (titleBarAdditionalView)
        setOpacity(titleBarAdditionalView, 0);
}

void ViewController::renameMenu() {
    // Recorded before the switch, as the focus may have moved to the title once editing begins. A
    // rename started by double click does not pass here and leaves this field as it was.
    if (titleLabel)
        titleLabel->restoreResponder = QApplication::focusWidget();
    switchTitleToEditMode();
}
