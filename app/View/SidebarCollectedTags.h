#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>

class Note;
class Project;
class Storage;

// Every folder's tags, collected on any thread in one walk of the registry: a library of
// thousands of notes holds tens of thousands of tag marks. Stands in for the sidebar's walk while
// the registry lists the same notes and no note changed since.
struct SidebarCollectedTags {
    QList<std::shared_ptr<Note>> notes;
    std::uint64_t changes = 0;
    QHash<const Project *, QSet<QString>> byFolder;
    static SidebarCollectedTags collect(const Storage &storage);
};
