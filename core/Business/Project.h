#pragma once

#include "core/Business/ProjectSettings.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// One note folder of the library. The registry owns folders for the whole process; notes hold
// their folder. Two folders are the same folder when their URLs are equal.
class Project {
public:
    // `url` is kept standardized; without a label the folder is named by its last path component.
    Project(const QUrl &url, const std::optional<QString> &label, bool isTrash,
            std::shared_ptr<Project> parent = nullptr, bool isDefault = false);
    Project(const Project &) = delete;
    Project &operator=(const Project &) = delete;

    QUrl url;
    QString label;
    bool isTrash = false;
    std::shared_ptr<Project> parent;
    bool isDefault = false;
    ProjectSettings settings;

    // Labels of the folders from below the root down to this one, joined by "/"; a root gives "".
    QString getNestedPath() const;

    friend bool operator==(const Project &a, const Project &b) { return a.url == b.url; }
};
