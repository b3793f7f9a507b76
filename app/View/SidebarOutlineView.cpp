#include "app/View/SidebarOutlineView.h"

// Rows, selection and tags come with the sidebar's own model; until then it lists nothing.

SidebarOutlineView::SidebarOutlineView(QWidget *parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("sidebarOutlineView"));
    setHeaderHidden(true);
}

std::optional<QList<std::shared_ptr<Project>>> SidebarOutlineView::getSidebarProjects() const {
    return std::nullopt;
}

std::optional<QStringList> SidebarOutlineView::getSidebarTags() const {
    return std::nullopt;
}

std::optional<QList<std::optional<SidebarItemType>>> SidebarOutlineView::topLevelItemTypes() const {
    return std::nullopt;
}

QList<SidebarItemType> SidebarOutlineView::selectedItemTypes() const {
    return {};
}

void SidebarOutlineView::insertRows(const QList<std::shared_ptr<Project>> &) {}

void SidebarOutlineView::removeRows(const QList<std::shared_ptr<Project>> &, bool) {}

void SidebarOutlineView::loadAllTags() {}
