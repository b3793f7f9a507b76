#pragma once

#include "platform/FileVersionProvider.h"

// Linux keeps no versions of files, so there are never conflict versions to save.
class NullFileVersionProvider : public FileVersionProvider {
public:
    std::vector<std::shared_ptr<FileVersion>> unresolvedConflictVersions(const QUrl &url) override;
};
