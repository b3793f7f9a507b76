/*
 * Answers every request with an empty list, whatever the URL.
 */
#include "platform/NullFileVersionProvider.h"

std::vector<std::shared_ptr<FileVersion>> NullFileVersionProvider::unresolvedConflictVersions(const QUrl &) {
    return {};
}
