#include "core/Git/Statuses.h"

#include "core/Git/GitError.h"
#include "core/Git/Repository.h"
#include "core/Git/StatusIterator.h"
#include "platform/Log.h"

bool Statuses::workingDirectoryClean() {
    try {
        // Counted, not read: an entry that cannot be read as a status is still a change.
        return all().count() == 0;
    } catch (const GitError &error) {
        Log::line(error.associatedValue());
        return false;
    }
}

StatusIterator Statuses::all() {
    git_status_options options;
    git_status_options_init(&options, GIT_STATUS_OPTIONS_VERSION);
    options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
    options.flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_INCLUDE_IGNORED
        | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS;
    return StatusIterator(m_repository.shared_from_this(), options);
}
