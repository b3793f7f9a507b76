#pragma once

#include "platform/FileVersion.h"

#include <QUrl>

#include <memory>
#include <vector>

// The versions a sync service keeps of files.
class FileVersionProvider {
public:
    virtual ~FileVersionProvider() = default;

    // Versions of the item at url that lost a sync conflict and are not resolved yet, in the
    // service's order; empty when there are none or they cannot be listed.
    virtual std::vector<std::shared_ptr<FileVersion>> unresolvedConflictVersions(const QUrl &url) = 0;
};
