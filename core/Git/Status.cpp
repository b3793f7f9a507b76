#include "core/Git/Status.h"

#include "core/Git/GitError.h"

Status::Status(const git_status_entry *entry) {
    if (entry->index_to_workdir)
        path = QString::fromUtf8(entry->index_to_workdir->new_file.path);
    else if (entry->head_to_index)
        path = QString::fromUtf8(entry->head_to_index->new_file.path);
    else
        path = QStringLiteral("<Error>");
    const auto raw = static_cast<uint32_t>(entry->status);
    const auto found = statusTypeFromRaw(raw);
    if (!found)
        throw GitError::unknownError(QStringLiteral("Unable to init status"), -1,
                                     QStringLiteral("Unable to find status ") + QString::number(raw));
    type = *found;
}
