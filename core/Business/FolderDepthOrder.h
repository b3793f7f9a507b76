#pragma once

#include <QList>

#include <memory>

class Project;

// Orders of folders by their depth in the file system: the number of pieces of the URL's path
// split at "/" (the empty piece before a leading "/" counts, so /a/b is 3 deep). Both sorts are
// stable: folders of equal depth keep their order.
int folderDepth(const Project &folder);
QList<std::shared_ptr<Project>> shallowestFirst(QList<std::shared_ptr<Project>> folders);
QList<std::shared_ptr<Project>> deepestFirst(QList<std::shared_ptr<Project>> folders);
