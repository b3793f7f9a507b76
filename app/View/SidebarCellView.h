#pragma once

#include "core/Business/SidebarEntry.h"
#include "core/Business/SidebarItemType.h"

#include <QStyledItemDelegate>

#include <optional>

class QLineEdit;

// Draws the sidebar's rows (icon and label; headings their own way, separators as blank room)
// and edits a folder row's label, which renames the folder on disk.
class SidebarCellView : public QStyledItemDelegate {
    Q_OBJECT
public:
    // What a row's cell shows.
    struct Content {
        SidebarItemType type = SidebarItemType::Label;
        std::optional<QString> iconName;
        // Folder and tag icons take the accent colour where they are drawn; system-row icons
        // come tinted already.
        bool isTemplate = false;
        QString text;
        bool isHeader = false;
        int labelX = 25;
    };
    static Content content(const SidebarEntry &entry);

    explicit SidebarCellView(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The end of editing a folder's label: moves the folder to the typed name in the same
    // parent. A name that is empty, unchanged or taken brings the old name back silently; a
    // refused name or a failed move brings it back with an alert saying why.
    void projectName(QLineEdit &sender, const QModelIndex &index) const;
};
