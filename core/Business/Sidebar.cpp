/*
 * Builds the sidebar's top-level rows in one pass of the constructor, from the visibility settings
 * and the shared storage. The order of the append calls is the order of the rows: system rows, a
 * separator, the folders the storage lists, and a last separator. A row for a virtual folder also
 * puts its Project into a storage field, so the row and the library hold the same object.
 */
#include "core/Business/Sidebar.h"

#include "core/Business/Project.h"
#include "core/Business/SidebarItem.h"
#include "core/Business/Storage.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"

#include <QCoreApplication>

namespace {

QString localized(const char *key) {
    return QCoreApplication::translate("Sidebar", key);
}

// Stands for a system row in the filter; nothing of it exists on disk.
std::shared_ptr<Project> virtualFolder(const QUrl &base, const QString &component, const QString &label) {
    return std::make_shared<Project>(appendingPathComponent(base, component), label, false, nullptr, false, false, true);
}

std::shared_ptr<SidebarItem> item(const QString &name, std::shared_ptr<Project> project, SidebarItemType type) {
    return std::make_shared<SidebarItem>(name, std::move(project), type);
}

} // namespace

Sidebar::Sidebar() : storage(Storage::shared()) {
    const std::shared_ptr<Project> main = storage.getDefault();
    // Without a default folder there is no base address for the virtual folders, so the list stays
    // empty, separators included.
    if (!main)
        return;
    const QUrl base = main->url;

    // A system row standing for a virtual folder, which the library keeps in `field`.
    const auto appendVirtual = [&](const char *key, const QString &component, SidebarItemType type,
                                   std::shared_ptr<Project> Storage::*field) {
        const QString label = localized(key);
        auto folder = virtualFolder(base, component, label);
        list.append(item(label, folder, type));
        // The row already holds its own shared pointer, so the local one can be moved away. A
        // hidden row never gets here and leaves its field as it was.
        storage.*field = std::move(folder);
    };
    if (UserDefaultsManagement::sidebarVisibilityNotes())
        appendVirtual("Notes", QStringLiteral("Fake Virtual Notes Dir"), SidebarItemType::All, &Storage::allNotesProject);
    // Inbox stands for the default folder itself, so it needs no virtual folder and writes no
    // storage field.
    if (UserDefaultsManagement::sidebarVisibilityInbox())
        list.append(item(localized("Inbox"), main, SidebarItemType::Inbox));
    if (UserDefaultsManagement::sidebarVisibilityTodo())
        appendVirtual("Todo", QStringLiteral("Fake Virtual Todo Dir"), SidebarItemType::Todo, &Storage::todoProject);
    if (UserDefaultsManagement::sidebarVisibilityUntagged())
        appendVirtual("Untagged", QStringLiteral("Fake Virtual Utagged Dir"), SidebarItemType::Untagged,
                      &Storage::untaggedProject);
    if (UserDefaultsManagement::sidebarVisibilityTrash())
        list.append(item(localized("Trash"), storage.getDefaultTrash(), SidebarItemType::Trash));

    list.append(item(QStringLiteral("projects"), nullptr, SidebarItemType::Separator));
    for (const auto &project : storage.getSidebarProjects())
        list.append(project);
    list.append(item(QStringLiteral("tags"), nullptr, SidebarItemType::Separator));
}
