#include "app/View/SidebarSelectionModel.h"

#include "app/View/SidebarModel.h"

#include <algorithm>

SidebarSelectionModel::SidebarSelectionModel(SidebarModel &model, QObject *parent)
    : QItemSelectionModel(&model, parent), m_model(model) {}

void SidebarSelectionModel::select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) {
    const bool selects = command.testFlag(Select) && !command.testFlag(Deselect) && !command.testFlag(Toggle);
    if (!selects) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    const QModelIndexList rows = selection.indexes();
    if (rows.isEmpty()) {
        // Selecting nothing would only clear the selection; it stays as it was.
        if (!command.testFlag(Clear))
            QItemSelectionModel::select(selection, command);
        return;
    }
    const QModelIndex first = *std::min_element(rows.cbegin(), rows.cend(), &SidebarModel::precedes);
    if (!m_model.tag(first)) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    // One change, so the sidebar sees the tags replaced at once and not first taken away.
    QItemSelection next;
    for (const QModelIndex &index : selectedRows()) {
        if (!m_model.tag(index))
            next.select(index, index);
    }
    next.merge(selection, Select);
    QItemSelectionModel::select(next, ClearAndSelect | Rows);
}
