#include "core/Git/RepositoryAction.h"

std::optional<RepositoryAction> repositoryActionFromRaw(int raw) {
    if (raw < 0 || raw >= static_cast<int>(allRepositoryActions.size()))
        return std::nullopt;
    return allRepositoryActions[static_cast<size_t>(raw)];
}

QString title(RepositoryAction action) {
    switch (action) {
    case RepositoryAction::initCommit:
        return QStringLiteral("Init/commit");
    case RepositoryAction::clonePush:
        return QStringLiteral("Clone/push");
    case RepositoryAction::commit:
        return QStringLiteral("Add/commit");
    case RepositoryAction::pullPush:
        return QStringLiteral("Pull/push");
    }
    return {};
}
