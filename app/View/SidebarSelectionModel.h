#pragma once

#include <QItemSelectionModel>

class SidebarModel;

// The sidebar's selection, with its rule for tag rows, whatever asks: clicks, Shift and Ctrl
// clicks, the arrow keys and selections from code. A set whose first row is a tag keeps the
// selected system and folder rows and replaces the selected tags; selecting an empty set
// changes nothing. Deselecting and clearing work as usual.
class SidebarSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    explicit SidebarSelectionModel(SidebarModel &model, QObject *parent = nullptr);

    using QItemSelectionModel::select;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;

private:
    SidebarModel &m_model;
};
