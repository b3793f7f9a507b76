#pragma once

#include <QList>

#include <memory>

class Project;

// How a folder's registered descendants differ from the directories below it: removed deepest
// first, added shallowest first.
struct FoldersDiff {
    QList<std::shared_ptr<Project>> removed;
    QList<std::shared_ptr<Project>> added;
};
