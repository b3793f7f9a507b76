#include "core/Git/Head.h"

#include "core/Git/Branch.h"
#include "core/Git/Commit.h"
#include "core/Git/GitError.h"
#include "core/Git/Index.h"
#include "core/Git/OID.h"
#include "core/Git/Repository.h"
#include "core/Git/Signature.h"
#include "core/Git/Tag.h"
#include "core/Git/Tree.h"
#include "platform/Log.h"

#include <utility>

namespace {

// Writes the merged files, conflicted ones with markers, and leaves the conflicts in the index.
// Without the safe strategy the files changed only on the other side would stay old in the work
// tree and in the index, and the merge commit would quietly undo them.
constexpr unsigned int mergeCheckoutStrategy = GIT_CHECKOUT_SAFE | GIT_CHECKOUT_ALLOW_CONFLICTS;

void checkoutTree(git_repository *repository, const Tree &tree, const git_checkout_options &options) {
    const int result = git_checkout_tree(repository, tree.object(), &options);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to checkout to tree"), result);
}

AnnotatedCommitPointer annotatedCommit(git_repository *repository, const Commit &commit, int &result) {
    const OID id = commit.oid();
    git_annotated_commit *raw = nullptr;
    result = git_annotated_commit_lookup(&raw, repository, &id.oid);
    return AnnotatedCommitPointer(raw);
}

void setHead(git_repository *repository, const QString &name, const QString &kind) {
    const int result = git_repository_set_head(repository, name.toUtf8().constData());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to switch to '") + name + QStringLiteral("' ") + kind, result);
}

}

Index Head::index() const {
    git_index *raw = nullptr;
    const int result = git_repository_index(&raw, repository()->pointer());
    IndexPointer slot(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to init repository index"), result);
    return Index(repository(), std::move(slot));
}

void Head::checkout(const Tree &tree, CheckoutType type) {
    checkoutTree(repository()->pointer(), tree, checkoutOptions(type));
}

void Head::checkout(const Branch &branch, CheckoutType type) {
    checkout(branch.revTree(), type);
    setHead(repository()->pointer(), branch.name(), QStringLiteral("branch"));
}

void Head::checkout(const Tag &tag) {
    checkoutTree(repository()->pointer(), tag.revTree(), checkoutOptions(CheckoutType::safe));
    setHead(repository()->pointer(), tag.name(), QStringLiteral("tag"));
}

void Head::reset(ResetType type) {
    const Commit commit = targetCommit();
    const git_checkout_options options = checkoutOptions(CheckoutType::safe);
    const int result = git_reset(repository()->pointer(), gitCast<const git_object>(commit.pointer()),
                                 static_cast<git_reset_t>(type), &options);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to reset 'HEAD'"), result);
}

bool Head::merge(const Branch &branch, const Signature &signature) {
    switch (analysis(branch)) {
    case MergeType::upToDate:
        return true;
    case MergeType::fastForward:
        fastForward(branch);
        return true;
    case MergeType::normal:
        return normalMerge(branch, signature);
    case MergeType::none:
        break;
    }
    return false;
}

MergeType Head::analysis(const Branch &branch) {
    const Commit commit = branch.targetCommit();
    int result = 0;
    const AnnotatedCommitPointer annotated = annotatedCommit(repository()->pointer(), commit, result);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Analysis : unable to create annotated commit"), result);
    git_merge_analysis_t analysis = GIT_MERGE_ANALYSIS_NONE;
    git_merge_preference_t preference = GIT_MERGE_PREFERENCE_NONE;
    const git_annotated_commit *heads[] = {annotated.get()};
    result = git_merge_analysis(&analysis, &preference, repository()->pointer(), heads, 1);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to analysis"), result);
    if (analysis & GIT_MERGE_ANALYSIS_UP_TO_DATE)
        return MergeType::upToDate;
    if (analysis & GIT_MERGE_ANALYSIS_FASTFORWARD)
        return MergeType::fastForward;
    if (analysis & GIT_MERGE_ANALYSIS_NORMAL)
        return MergeType::normal;
    throw GitError::notImplemented(QStringLiteral("Index iterator not implemented ")
                                   + QString::number(static_cast<int>(analysis)) + QLatin1Char('.'));
}

void Head::requireCleanWorkTree(const Branch &branch) {
    try {
        // A dry run towards the incoming tree also stops at an uncommitted note that an incoming
        // one of the same name would overwrite.
        checkout(branch.revTree(), CheckoutType::none);
    } catch (const GitError &) {
        throw GitError::uncommittedConflict();
    }
}

void Head::fastForward(const Branch &branch) {
    try {
        requireCleanWorkTree(branch);
        Reference target = targetReference();
        target.updateTargetCommit(branch.targetCommit(),
                                  QStringLiteral("Merge '") + branch.name() + QStringLiteral("': Fast forward"));
        // This object still holds the old target; read HEAD anew for the new tree.
        repository()->head().checkout(repository()->head().revTree(), CheckoutType::force);
    } catch (const GitError &) {
        throw GitError::uncommittedConflict();
    }
}

bool Head::normalMerge(const Branch &branch, const Signature &signature) {
    // Both ways below overwrite the work tree, which would lose uncommitted edits of notes.
    requireCleanWorkTree(branch);
    const Commit ours = targetCommit();
    const Commit theirs = branch.targetCommit();
    git_index *raw = nullptr;
    int result = git_merge_commits(&raw, repository()->pointer(), ours.pointer(), theirs.pointer(), nullptr);
    IndexPointer merged(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Failed to merge ") + branch.name() + QStringLiteral(" to HEAD"), result);

    if (git_index_has_conflicts(merged.get()) == 1) {
        const AnnotatedCommitPointer annotated = annotatedCommit(repository()->pointer(), theirs, result);
        if (result != 0)
            throw gitUnknownError(QStringLiteral("Unable to annotated commit ") + theirs.oid().sha(), result);
        git_merge_options mergeOptions;
        git_merge_options_init(&mergeOptions, GIT_MERGE_OPTIONS_VERSION);
        git_checkout_options checkout = checkoutOptions(CheckoutType::none);
        checkout.checkout_strategy = mergeCheckoutStrategy;
        checkout.notify_flags = GIT_CHECKOUT_NOTIFY_NONE;
        checkout.notify_cb = nullptr;
        const git_annotated_commit *heads[] = {annotated.get()};
        result = git_merge(repository()->pointer(), heads, 1, &mergeOptions, &checkout);
        if (result != 0)
            throw gitUnknownError(QStringLiteral("Unable to merge conflicted branch ") + branch.name(), result);
        try {
            return resolveConflicts(annotated.get(), signature);
        } catch (const std::exception &) {
            Log::line(QStringLiteral("Automatic conflict resolution failed"));
            return false;
        }
    }

    const Tree tree = repository()->write(Index(repository(), std::move(merged)));
    repository()->createCommit(tree, {&ours, &theirs}, QStringLiteral("Merge branch '") + branch.name() + QLatin1Char('\''),
                               signature);
    repository()->head().checkout(repository()->head().revTree(), CheckoutType::force);
    return true;
}

bool Head::resolveConflicts(const git_annotated_commit *annotatedCommit, const Signature &signature) {
    auto indexOrError = repository()->unsafeIndex();
    if (!std::holds_alternative<IndexPointer>(indexOrError))
        return false;
    Index index(repository(), std::move(std::get<IndexPointer>(indexOrError)));
    const std::optional<QStringList> paths = conflictPaths(index.pointer());
    if (!paths)
        return false;
    for (const QString &path : *paths) {
        const QByteArray raw = path.toUtf8();
        // Stores the file as the merge wrote it, conflict markers included.
        const int result = git_index_add_bypath(index.pointer(), raw.constData());
        if (result != 0)
            throw gitUnknownError(QStringLiteral("Unable to add ") + path, result);
        git_index_conflict_remove(index.pointer(), raw.constData());
    }
    git_index_conflict_cleanup(index.pointer());
    const int written = git_index_write(index.pointer());
    if (written != 0)
        throw gitUnknownError(QStringLiteral("Unable to save index"), written);

    const Commit ours = repository()->head().targetCommit();
    const git_oid *theirsId = git_annotated_commit_id(annotatedCommit);
    if (!theirsId)
        return false;
    const Commit theirs = repository()->commitLookup(OID(*theirsId));
    const Tree tree = repository()->write(index);
    repository()->createCommit(tree, {&ours, &theirs}, QStringLiteral("Merge conflict"), signature);
    git_repository_state_cleanup(repository()->pointer());
    return true;
}

std::optional<QStringList> Head::conflictPaths(git_index *index) {
    git_index_conflict_iterator *raw = nullptr;
    if (git_index_conflict_iterator_new(&raw, index) != 0)
        return std::nullopt;
    const IndexConflictIteratorPointer iterator(raw);
    QStringList paths;
    const git_index_entry *ancestor = nullptr;
    const git_index_entry *ours = nullptr;
    const git_index_entry *theirs = nullptr;
    int result = 0;
    while ((result = git_index_conflict_next(&ancestor, &ours, &theirs, iterator.get())) == 0) {
        // A note added on both sides has no common ancestor; it still belongs in the merge.
        const git_index_entry *entry = ancestor ? ancestor : ours ? ours : theirs;
        if (entry)
            paths.append(QString::fromUtf8(entry->path));
    }
    if (result != GIT_ITEROVER)
        return std::nullopt;
    return paths;
}
