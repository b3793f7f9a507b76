#pragma once

#include <QString>

#include <array>
#include <optional>

// The four things a folder's git button does, by the state of its repository.
enum class RepositoryAction {
    initCommit = 0,
    clonePush = 1,
    commit = 2,
    pullPush = 3,
};

// In raw-value order.
inline constexpr std::array<RepositoryAction, 4> allRepositoryActions = {
    RepositoryAction::initCommit, RepositoryAction::clonePush, RepositoryAction::commit, RepositoryAction::pullPush};
// None for any value but 0 to 3.
std::optional<RepositoryAction> repositoryActionFromRaw(int raw);
// The button's title.
QString title(RepositoryAction action);
