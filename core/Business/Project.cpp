#include "core/Business/Project.h"

#include "core/Extensions/UrlPaths.h"

Project::Project(const QUrl &url, const std::optional<QString> &label, bool isTrash, std::shared_ptr<Project> parent,
                 bool isDefault)
    : url(standardized(url)), isTrash(isTrash), parent(std::move(parent)), isDefault(isDefault) {
    this->label = label.value_or(lastPathComponent(this->url));
}

QString Project::getNestedPath() const {
    QString path;
    for (const Project *folder = this; folder->parent; folder = folder->parent.get())
        path = path.isEmpty() ? folder->label : folder->label + u'/' + path;
    return path;
}
