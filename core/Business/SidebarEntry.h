#pragma once

#include <memory>
#include <variant>

class Project;
class QRTag;
class SidebarItem;

// One row of the sidebar: a system row or separator, a folder, or a tag.
using SidebarEntry = std::variant<std::shared_ptr<SidebarItem>, std::shared_ptr<Project>, std::shared_ptr<QRTag>>;
