/*
 * Copies a libgit2 delta into owned values that outlive the callback's pointer; a null path
 * becomes none and an unlisted status unknown.
 */
#include "core/Git/DiffEntry.h"

namespace {
std::optional<QString> pathOf(const git_diff_file &file) {
    if (!file.path)
        return std::nullopt;
    return QString::fromUtf8(file.path);
}
}

DiffEntry::DiffEntry(const git_diff_delta *delta)
    : oldName(pathOf(delta->old_file)), newName(pathOf(delta->new_file)),
      type(deltaTypeFromRaw(static_cast<uint32_t>(delta->status)).value_or(DeltaType::unknown)) {}
