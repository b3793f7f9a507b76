#include "core/Git/Head.h"

#include "core/Git/GitError.h"
#include "core/Git/Index.h"
#include "core/Git/Repository.h"

Index Head::index() const {
    git_index *raw = nullptr;
    const int result = git_repository_index(&raw, repository()->pointer());
    IndexPointer slot(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to init repository index"), result);
    return Index(repository(), std::move(slot));
}
