#pragma once

#include "core/Business/SidebarItemType.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class Project;
class QRTag;

// A system row of the sidebar ("Notes", "Inbox", "Todo", "Untagged", "Trash"), a section
// heading or a separator. Rows are told apart by identity. Main thread only.
class SidebarItem {
public:
    // Icons are drawn at this size, in points.
    static constexpr int iconSize = 16;

    SidebarItem(const QString &name, std::shared_ptr<Project> project, SidebarItemType type,
                std::optional<QImage> icon = std::nullopt, std::shared_ptr<QRTag> tag = nullptr);
    SidebarItem(const SidebarItem &) = delete;
    SidebarItem &operator=(const SidebarItem &) = delete;

    // The label; a separator's fixed name ("projects" or "tags").
    QString name;
    // The folder the row stands for: the default folder, the trash or a virtual folder.
    std::shared_ptr<Project> project;
    SidebarItemType type;
    std::optional<QImage> icon;
    std::shared_ptr<QRTag> tag;

    QString getName() const { return name; }
    // Separators never; a heading only when it stands for a folder.
    bool isSelectable() const;
    bool isTrash() const { return type == SidebarItemType::Trash; }
    bool isSystem() const;
    bool isGroupItem() const;
    // A kind with an icon also takes that icon; Label and Separator keep the one there is.
    void setType(SidebarItemType value);
    void load(SidebarItemType value) { setType(value); }

    // The named icon in one colour: white when asked for in the light appearance, else the
    // fixed blue (the desktop offers no accent colour of the user's choosing). Absent when the
    // program has no image of that name.
    static std::optional<QImage> getIcon(const QString &name, bool white);
    // The named icon as drawn, black on transparent, for the caller to tint; absent likewise.
    // Any thread.
    static std::optional<QImage> templateImage(const QString &name);
};
