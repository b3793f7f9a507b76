/*
 * Takes over a libgit2 tree entry and keeps its name as a QString.
 */
#include "core/Git/TreeEntry.h"

#include <utility>

// m_name is declared before m_pointer, so the name is read before the pointer is moved away.
TreeEntry::TreeEntry(TreeEntryPointer pointer)
    : m_name(QString::fromUtf8(git_tree_entry_name(pointer.get()))), m_pointer(std::move(pointer)) {}
