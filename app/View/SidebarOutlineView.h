#pragma once

#include "core/Business/SidebarItemType.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTreeView>

#include <memory>
#include <optional>

class Project;
class ViewController;

// The sidebar of system rows, folders and tags.
class SidebarOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit SidebarOutlineView(QWidget *parent = nullptr);

    QPointer<ViewController> viewDelegate;
    // From the sidebar's creation until its first selection change.
    bool isFirstLaunch = true;

    // The folders and tags the selection stands for; absent when it stands for none.
    std::optional<QList<std::shared_ptr<Project>>> getSidebarProjects() const;
    std::optional<QStringList> getSidebarTags() const;
    // The kind of each top-level row (absent for rows that are no system row); absent while the
    // sidebar has no list.
    std::optional<QList<std::optional<SidebarItemType>>> topLevelItemTypes() const;
    // The kinds of the selected system rows, in row order.
    QList<SidebarItemType> selectedItemTypes() const;

    void insertRows(const QList<std::shared_ptr<Project>> &projects);
    void removeRows(const QList<std::shared_ptr<Project>> &projects, bool animatedNotes);
    void loadAllTags();
};
