/*
 * Shows the sidebar's tree and turns mouse, keyboard and drag input into selections, folder
 * commands and requests to the host window. The controller owns the model, and this view adds its
 * own selection model, cell delegate and folder menu. Selection changes are ignored during a
 * reload and held back during an update, otherwise handled at once. Expanding or collapsing a row
 * is written to its folder or tag and saved, except while the stored state is being restored.
 * Requests to the window are skipped as long as no host is set.
 */
#include "app/View/SidebarOutlineView.h"

#include "app/View/SidebarCellView.h"
#include "app/View/SidebarHost.h"
#include "app/View/SidebarSelectionModel.h"
#include "core/Business/Project.h"
#include "core/Business/QRTag.h"
#include "core/Business/SidebarItem.h"
#include "core/Business/Storage.h"

#include <QAction>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QMenu>
#include <QMimeData>

#include <algorithm>

namespace {

// An item's suffix is added to the menu's own name to form its action's object name, such as
// "folderPopup.rename"; a null suffix stands for a separator.
struct MenuItem {
    const char *suffix;
    const char *title;
};

// The folder menu's items; the menu's validation enables and retitles them as it opens.
constexpr MenuItem folderMenuItems[] = {
    {".create", "Create Folder"},
    {".rename", "Rename Folder"},
    {".delete", "Delete Folder"},
    {nullptr, nullptr},
    {".toggleLock", "Lock Folder"},
    {".decrypt", "Decrypt Folder"},
    {nullptr, nullptr},
    {".reveal", "Reveal in File Manager"},
    {".options", "Show Options"},
};

} // namespace

// `m_model` refers to the controller's model, so `m_controller` has to be declared, and thus
// built, before it.
SidebarOutlineView::SidebarOutlineView(QWidget *parent) : QTreeView(parent), storage(Storage::shared()), m_controller(*this), m_model(m_controller.model()) {
    setObjectName(QStringLiteral("sidebarOutlineView"));
    setHeaderHidden(true);
    setModel(&m_model);
    // setModel() has just made a default selection model, and setSelectionModel() does not delete
    // the one it replaces, so it is kept here and deleted below.
    QItemSelectionModel *plain = selectionModel();
    m_selection = new SidebarSelectionModel(m_model, this);
    setSelectionModel(m_selection);
    plain->deleteLater();
    // Inside an update the change is only noted in a flag, so that several changes need not be
    // handled one by one while rows are still moving.
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_reloading)
            return;
        if (m_updateDepth > 0)
            m_selectionChangedInUpdate = true;
        else
            outlineViewSelectionDidChange();
    });
    m_cells = new SidebarCellView(this);
    setItemDelegate(m_cells);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Heights depend on the entry; with uniform heights Qt would apply one row's height to all.
    setUniformRowHeights(false);
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Window);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setAcceptDrops(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    buildFolderMenu();
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) { expansionChanged(index, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) { expansionChanged(index, false); });
}

void SidebarOutlineView::buildFolderMenu() {
    m_folderMenu = new QMenu(this);
    const QString menuId = QStringLiteral("folderPopup");
    m_folderMenu->setObjectName(menuId);
    for (const MenuItem &item : folderMenuItems) {
        if (!item.suffix) {
            m_folderMenu->addSeparator();
            continue;
        }
        QAction *action = m_folderMenu->addAction(QCoreApplication::translate("SidebarOutlineView", item.title));
        action->setObjectName(menuId + QLatin1String(item.suffix));
        action->setEnabled(false);
    }
    // Connects an item to a method of this view and passes the action along. `menuId` may be
    // captured by reference because route() is only called within this function; the inner lambda
    // outlives it and copies what it needs.
    const auto route = [this, &menuId](const char *suffix, void (SidebarOutlineView::*command)(QAction *)) {
        if (QAction *action = m_folderMenu->findChild<QAction *>(menuId + QLatin1String(suffix)))
            connect(action, &QAction::triggered, this, [this, action, command] { (this->*command)(action); });
    };
    // Creating a folder and showing options belong to the host, so they are connected directly;
    // route() takes only this view's methods.
    if (QAction *create = m_folderMenu->findChild<QAction *>(menuId + QStringLiteral(".create"))) {
        connect(create, &QAction::triggered, this, [this, create] {
            if (host)
                host->createFolder(create);
        });
    }
    route(".rename", &SidebarOutlineView::renameFolderMenu);
    route(".delete", &SidebarOutlineView::deleteSelected);
    route(".toggleLock", &SidebarOutlineView::toggleFolderLock);
    route(".decrypt", &SidebarOutlineView::removeFolderEncryption);
    route(".reveal", &SidebarOutlineView::revealInFileManager);
    if (QAction *options = m_folderMenu->findChild<QAction *>(menuId + QStringLiteral(".options"))) {
        connect(options, &QAction::triggered, this, [this] {
            if (host)
                host->openProjectViewSettings();
        });
    }
}

void SidebarOutlineView::setSidebarItems(std::optional<QList<SidebarEntry>> items) {
    m_model.setSidebarItems(std::move(items));
}

// expand() emits expanded() at once and so runs expansionChanged(); the flag keeps that from
// saving the state again for every restored folder.
void SidebarOutlineView::expandFolders() {
    m_restoringExpansion = true;
    for (const auto &project : storage.getProjects()) {
        if (!project->isExpanded)
            continue;
        const QModelIndex index = m_model.indexOf(project);
        if (index.isValid())
            expand(index);
    }
    m_restoringExpansion = false;
}

// The new state is set on the folder or tag in any case; only the save is left out during a
// restore.
void SidebarOutlineView::expansionChanged(const QModelIndex &index, bool expanded) {
    if (const auto project = m_model.project(index))
        project->isExpanded = expanded;
    else if (const auto tag = m_model.tag(index))
        tag->isExpanded = expanded;
    if (!m_restoringExpansion)
        storage.saveProjectsExpandState();
}

// Searches the top level only and gives the first match.
std::optional<int> SidebarOutlineView::separatorPosition(const QString &name) const {
    const auto &items = m_model.sidebarItems();
    if (!items)
        return std::nullopt;
    for (qsizetype at = 0; at < items->size(); ++at) {
        const auto *item = std::get_if<std::shared_ptr<SidebarItem>>(&items->at(at));
        if (item && (*item)->type == SidebarItemType::Separator && (*item)->name == name)
            return int(at);
    }
    return std::nullopt;
}

QModelIndexList SidebarOutlineView::selectedRowsInOrder() const {
    return SidebarModel::inOrder(selectionModel()->selectedRows());
}

// One element for each top-level row, in the same order, so positions match row numbers; folders
// and tags hold none.
std::optional<QList<std::optional<SidebarItemType>>> SidebarOutlineView::topLevelItemTypes() const {
    const auto &items = m_model.sidebarItems();
    if (!items)
        return std::nullopt;
    QList<std::optional<SidebarItemType>> types;
    for (const SidebarEntry &entry : *items) {
        const auto *item = std::get_if<std::shared_ptr<SidebarItem>>(&entry);
        types.append(item ? std::optional((*item)->type) : std::nullopt);
    }
    return types;
}

// Selected folders and tags are left out, so the list can be shorter than the selection.
QList<SidebarItemType> SidebarOutlineView::selectedItemTypes() const {
    QList<SidebarItemType> types;
    for (const QModelIndex &index : selectedRowsInOrder()) {
        if (const auto item = m_model.item(index))
            types.append(item->type);
    }
    return types;
}

void SidebarOutlineView::keyboardSearch(const QString &) {
    // Typing in the sidebar selects no row by its name.
}

// Expanding comes before the lock: on a collapsed, locked folder with children the first press
// expands and the next one asks for the lock. With no row, the key leads to the note list.
SidebarOutlineView::RightArrow SidebarOutlineView::rightArrow(const std::optional<SidebarEntry> &entry, bool isExpanded) {
    if (!entry)
        return RightArrow::NoteList;
    if (const auto *tag = std::get_if<std::shared_ptr<QRTag>>(&*entry)) {
        if ((*tag)->isExpandable() && !isExpanded)
            return RightArrow::Expand;
    } else if (const auto *project = std::get_if<std::shared_ptr<Project>>(&*entry)) {
        if ((*project)->isExpandable() && !isExpanded)
            return RightArrow::Expand;
        if ((*project)->isLocked())
            return RightArrow::ToggleLock;
    }
    return RightArrow::NoteList;
}

// Makes the row current as well as selected; startDrag() relies on the current row.
void SidebarOutlineView::selectAlone(const QModelIndex &index) {
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The arrow's area is the strip one indentation wide left of the cell: with the cell at 40 and an
// indentation of 20, x from 20 to 39 counts. `point` is in viewport coordinates.
bool SidebarOutlineView::isOnDisclosure(const QModelIndex &index, const QPoint &point) const {
    if (!m_model.hasChildren(index))
        return false;
    const QRect cell = visualRect(index);
    return point.x() < cell.left() && point.x() >= cell.left() - indentation();
}

// Caught here because QWidget::event() uses Tab to move the focus before keyPressEvent() could act
// on it. The key is consumed even without a host.
bool SidebarOutlineView::event(QEvent *event) {
    // Tab goes to the search field, not along the focus chain.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        if (host)
            host->focusSearch();
        return true;
    }
    return QTreeView::event(event);
}

void SidebarOutlineView::keyPressEvent(QKeyEvent *event) {
    // False while another widget, such as a cell's open editor, has the focus; the arrow then
    // keeps its usual meaning.
    const bool isFirstResponder = qobject_cast<SidebarOutlineView *>(window()->focusWidget()) != nullptr;
    if (event->key() != Qt::Key_Right || !host || !isFirstResponder) {
        QTreeView::keyPressEvent(event);
        return;
    }
    const QModelIndex row = selectedRow();
    switch (rightArrow(m_model.entry(row), isExpanded(row))) {
    case RightArrow::Expand:
        QTreeView::keyPressEvent(event);
        return;
    case RightArrow::ToggleLock: {
        // Stands in for the menu's action and lives only for this call, so its address must not be
        // kept.
        QAction item;
        toggleFolderLock(&item);
        return;
    }
    case RightArrow::NoteList:
        host->focusNoteList();
        return;
    }
}

void SidebarOutlineView::mousePressEvent(QMouseEvent *event) {
    // The context menu picks the row; the press itself changes no selection.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

// A double click on an unselected row only selects it and never reaches the base class, which
// would start editing. On a selected row or on the arrow the base class handles it as usual.
void SidebarOutlineView::mouseDoubleClickEvent(QMouseEvent *event) {
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (event->button() == Qt::LeftButton && index.isValid() && !selectionModel()->isSelected(index)
        && !isOnDisclosure(index, point) && (m_model.flags(index) & Qt::ItemIsSelectable)) {
        selectAlone(index);
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void SidebarOutlineView::contextMenuEvent(QContextMenuEvent *event) {
    event->accept();
    if (!host)
        return;
    // A menu opened from the keyboard has no row under a pointer, so it takes the selected row and
    // opens below it.
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Keyboard ? selectedRow() : indexAt(event->pos());
    const auto entry = m_model.entry(index);
    if (!entry || SidebarModel::isSeparator(*entry))
        return;
    // A click on a row that is already selected keeps the whole selection, so the menu can act on
    // several rows.
    if (!selectionModel()->isSelected(index) && (m_model.flags(index) & Qt::ItemIsSelectable)) {
        selectAlone(index);
        scrollTo(index);
    }
    setFocus(Qt::PopupFocusReason);
    // Comes after the selection is settled, so that validation sees the rows the menu is for.
    host->validateFolderMenu(*m_folderMenu);
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
                          ? viewport()->mapToGlobal(visualRect(index).bottomLeft())
                          : event->globalPos();
    m_folderMenu->popup(at);
}

// Gives data for folder rows only, and none while getSidebarTags() has something to give; the
// caller owns the result.
std::unique_ptr<QMimeData> SidebarOutlineView::pasteboardWriter(const QModelIndex &index) const {
    if (!m_model.project(index) || getSidebarTags())
        return nullptr;
    return std::unique_ptr<QMimeData>(m_model.mimeData({index}));
}

void SidebarOutlineView::startDrag(Qt::DropActions supportedActions) {
    // The row under the press, alone: a folder is dragged one at a time.
    const QModelIndex index = currentIndex();
    std::unique_ptr<QMimeData> data = pasteboardWriter(index);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    // The drag takes ownership of the data, hence release().
    drag->setMimeData(data.release());
    const QRect row = visualRect(index);
    drag->setPixmap(viewport()->grab(row));
    // Keeps the picture under the pointer where it was grabbed: pointer at (50, 130) and row at
    // (20, 120) give (30, 10).
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - row.topLeft());
    // The result is not used: the base class would remove the dragged rows after a move, but here
    // the model has already moved the row during the drop.
    drag->exec(supportedActions, defaultDropAction());
}
