// What the opened addresses, the menus and the note windows' controllers ask of the main
// window's widgets.
#include "app/ViewController.h"

#include "app/View/EditTextView.h"
#include "app/View/EditorSplitView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Project.h"
#include "core/Business/SidebarItem.h"

#include <QIcon>
#include <QToolButton>

#include <variant>

void ViewController::focusSearchField() {
    if (search)
        search->setFocus(Qt::OtherFocusReason);
}

void ViewController::setSearchText(const QString &text) {
    if (search)
        search->setText(text);
}

void ViewController::suggestInSearch(const std::shared_ptr<Note> &note, const QString &query) {
    if (search)
        search->suggestAutocomplete(note, query);
}

void ViewController::focusMainEditor() {
    if (editor)
        editor->setFocus(Qt::OtherFocusReason);
}

void ViewController::saveNavigationHistory(const std::shared_ptr<Note> &note) {
    if (notesTableView)
        notesTableView->saveNavigationHistory(note);
}

void ViewController::selectRowAndSidebarItem(const std::shared_ptr<Note> &note) {
    if (notesTableView)
        notesTableView->selectRowAndSidebarItem(note);
}

const NavigationHistory *ViewController::navigationHistory() const {
    return notesTableView ? &notesTableView->navigationHistory : nullptr;
}

void ViewController::deleteListedNotes() {
    if (notesTableView)
        notesTableView->deleteNotes();
}

void ViewController::forceDeleteListedNote() {
    if (notesTableView)
        notesTableView->forceDeleteNote();
}

void ViewController::selectTag(const QString &tag) {
    if (sidebarOutlineView)
        sidebarOutlineView->select(tag);
}

bool ViewController::hasSidebarRows() const {
    return sidebarOutlineView && sidebarOutlineView->sidebarItems();
}

QModelIndex ViewController::sidebarRowOf(const std::shared_ptr<Project> &folder) const {
    if (!sidebarOutlineView || !sidebarOutlineView->sidebarItems())
        return {};
    const SidebarModel &model = sidebarOutlineView->sidebarModel();
    QModelIndex row;
    for (const SidebarEntry &entry : *sidebarOutlineView->sidebarItems()) {
        const auto *item = std::get_if<std::shared_ptr<SidebarItem>>(&entry);
        const auto *project = std::get_if<std::shared_ptr<Project>>(&entry);
        if ((item && (*item)->project == folder) || (project && *project == folder)) {
            row = model.indexOf(entry);
            break;
        }
    }
    // A folder further down the tree has no top-level row of its own.
    if (!row.isValid() && folder)
        row = model.indexOf(*folder);
    return row;
}

void ViewController::selectSidebarRow(const QModelIndex &row) {
    if (sidebarOutlineView)
        sidebarOutlineView->selectRowIndexes(QModelIndexList{row}, false);
}

QList<std::shared_ptr<SidebarItem>> ViewController::selectedSidebarItems() const {
    return sidebarOutlineView ? sidebarOutlineView->getSidebarItems() : QList<std::shared_ptr<SidebarItem>>();
}

QList<std::shared_ptr<Project>> ViewController::selectedSidebarFolders() const {
    return sidebarOutlineView ? sidebarOutlineView->getSelectedProjects() : QList<std::shared_ptr<Project>>();
}

std::optional<QStringList> ViewController::selectedSidebarTags() const {
    return sidebarOutlineView ? sidebarOutlineView->getSidebarTags() : std::nullopt;
}

void ViewController::deleteSelectedFolders(QAction *sender) {
    if (sidebarOutlineView)
        sidebarOutlineView->deleteSelected(sender);
}

void ViewController::removeFolderEncryption(QAction *sender) {
    if (sidebarOutlineView)
        sidebarOutlineView->removeFolderEncryption(sender);
}

QList<SidebarItemType> ViewController::selectedSidebarTypes() const {
    return sidebarOutlineView ? sidebarOutlineView->selectedItemTypes() : QList<SidebarItemType>();
}

void ViewController::addSidebarTags(const QStringList &tags) {
    if (sidebarOutlineView)
        sidebarOutlineView->addTags(tags, false);
}

std::optional<QList<std::shared_ptr<Note>>> ViewController::listSelectedNotes() const {
    return notesTableView ? notesTableView->getSelectedNotes() : std::nullopt;
}

void ViewController::deselectListedNotes() {
    if (notesTableView)
        notesTableView->deselectNotes();
}

void ViewController::setNoteListFocus() {
    if (notesTableView)
        notesTableView->setFocus(Qt::OtherFocusReason);
}

void ViewController::setLockButtonIcon(const QIcon &icon) {
    if (lockUnlock)
        lockUnlock->setIcon(icon);
}

void ViewController::revealSidebarFolders(QAction *sender) {
    if (sidebarOutlineView)
        sidebarOutlineView->revealInFileManager(sender);
}

void ViewController::renameSidebarFolder(QAction *sender) {
    if (sidebarOutlineView)
        sidebarOutlineView->renameFolderMenu(sender);
}

void ViewController::createSidebarFolder(const std::shared_ptr<Project> &in, const QString &name) {
    if (sidebarOutlineView)
        sidebarOutlineView->createProject(in, name);
}

std::optional<QPoint> ViewController::popupBesideSelectedRow() const {
    // Beside the selected row, past the list's left pane.
    NotesTableView *list = notesTableView;
    const std::shared_ptr<Note> selected = list ? list->getSelectedNote() : nullptr;
    const std::optional<int> row = selected ? list->getIndex(selected) : std::nullopt;
    if (!row || !splitView || splitView->count() == 0)
        return std::nullopt;
    const QRect rect = list->visualRect(list->model()->index(*row, 0));
    return list->viewport()->mapToGlobal(QPoint(splitView->widget(0)->width() + 5, rect.y() + 8));
}

void ViewController::addSidebarRoot() {
    if (sidebarOutlineView)
        sidebarOutlineView->addRoot();
}

void ViewController::focusSidebar() {
    if (sidebarOutlineView)
        sidebarOutlineView->setFocus(Qt::OtherFocusReason);
}
