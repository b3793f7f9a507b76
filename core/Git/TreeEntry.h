#pragma once

#include "core/Git/GitPointer.h"

#include <QString>

// An owned entry of a tree.
class TreeEntry {
public:
    explicit TreeEntry(TreeEntryPointer pointer);

    // The last path component.
    const QString &name() const { return m_name; }
    const git_tree_entry *pointer() const { return m_pointer.get(); }

private:
    QString m_name;
    TreeEntryPointer m_pointer;
};
