/*
 * Brings a fetched branch into HEAD by doing nothing, moving the branch reference forward or
 * making a merge commit, as libgit2's analysis decides. A dry run first refuses to go on over
 * uncommitted changes. A merge is tried in memory; without conflicts its tree is committed and
 * then checked out, with conflicts git_merge writes the files and resolveConflicts commits them
 * with both sides kept. The failure paths try to put the reference, the files and the index back
 * to the old commit, and an error during that undo is logged so that the first error reaches the
 * caller.
 */
#include "core/Git/Head.h"

#include "core/Git/Blob.h"
#include "core/Git/Branch.h"
#include "core/Git/Commit.h"
#include "core/Git/ConflictCopy.h"
#include "core/Git/GitError.h"
#include "core/Git/Index.h"
#include "core/Git/OID.h"
#include "core/Git/Repository.h"
#include "core/Git/Signature.h"
#include "core/Git/StringWrapper.h"
#include "core/Git/Tree.h"
#include "core/Git/WorkTreeRestore.h"
#include "platform/Log.h"

#include <utility>

// Merging a fetched branch into HEAD.

namespace {

// Writes the merged files, conflicted ones with markers, and leaves the conflicts in the index.
// Without the safe strategy the files changed only on the other side would stay old in the work
// tree and in the index, and the merge commit would quietly undo them.
constexpr unsigned int mergeCheckoutStrategy = GIT_CHECKOUT_SAFE | GIT_CHECKOUT_ALLOW_CONFLICTS;

// The libgit2 code comes back through result, so callers test that before using the pointer, which
// is null after a failed lookup.
AnnotatedCommitPointer annotatedCommit(git_repository *repository, const Commit &commit, int &result) {
    const OID id = commit.oid();
    git_annotated_commit *raw = nullptr;
    result = git_annotated_commit_lookup(&raw, repository, &id.oid);
    return AnnotatedCommitPointer(raw);
}

// Set by the dry run's notification: a local change stands in the way.
int stopAtLocalChange(git_checkout_notify_t, const char *, const git_diff_file *, const git_diff_file *,
                      const git_diff_file *, void *payload) {
    *static_cast<bool *>(payload) = true;
    // A value other than zero makes libgit2 stop the checkout and return that value.
    return -1;
}

// Undo errors end here: throwing them would hide the failure that made the undo necessary.
void logUndoFailure(const std::exception &error) {
    Log::line(QStringLiteral("Unable to undo the failed merge: ") + QString::fromUtf8(error.what()));
}

// Index entries of the paths as the commit has them, conflicts gone.
void resetIndex(Repository &repository, const Commit &commit, const QStringList &paths) {
    // A git_strarray does not own its strings, so the wrapper is a named local that outlives the
    // array.
    StringWrapper wrapper(paths);
    const git_strarray array = wrapper.strarray();
    // Paths the commit lacks are dropped from the index, so files that only the other side had do
    // not stay staged.
    int result = git_reset_default(repository.pointer(), gitCast<const git_object>(commit.pointer()), &array);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to reset the index"), result);
    const Index index(repository.shared_from_this());
    git_index_conflict_cleanup(index.pointer());
    result = git_index_write(index.pointer());
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to save index"), result);
}

// A missing side counts as not binary, so a null entry is allowed.
bool isBinary(Repository &repository, const git_index_entry *entry) {
    return entry && git_blob_is_binary(repository.blobLookup(OID(entry->id)).pointer()) != 0;
}

}

// True means HEAD now contains the branch, also when there was nothing to do. Failures arrive as
// exceptions; false is left for MergeType::none, which analysis does not return.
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
    // The answer is a set of flags and the order of these tests matters. When a fast forward is
    // possible libgit2 sets FASTFORWARD (4) and NORMAL (1) together, giving 5: 5 & 2 is 0, so not
    // up to date, and 5 & 4 is set, so fastForward is returned. Testing NORMAL first would make a
    // needless merge commit.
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
    // A dry run towards the incoming tree; it also stops at an uncommitted note that an incoming
    // one of the same name would overwrite.
    bool localChange = false;
    git_checkout_options options = checkoutOptions(CheckoutType::none);
    // DIRTY reports changed files that the checkout would not even touch, CONFLICT those it would
    // have to overwrite.
    options.notify_flags = GIT_CHECKOUT_NOTIFY_DIRTY | GIT_CHECKOUT_NOTIFY_CONFLICT;
    options.notify_cb = stopAtLocalChange;
    options.notify_payload = &localChange;
    const Tree tree = branch.revTree();
    const int result = git_checkout_tree(repository()->pointer(), tree.object(), &options);
    if (result == 0)
        return;
    // The callback's -1 equals libgit2's general error code, so the flag is what tells a local
    // change from a real failure.
    if (localChange || result == GIT_ECONFLICT)
        throw GitError::uncommittedConflict();
    throw gitUnknownError(QStringLiteral("Unable to checkout to tree"), result);
}

// The check must come before the reference moves, as a refusal then leaves everything as it was.
// The old commit is read beforehand too, since checkoutMoved needs it to go back.
void Head::fastForward(const Branch &branch) {
    requireCleanWorkTree(branch);
    const Commit before = targetCommit();
    const Commit incoming = branch.targetCommit();
    targetReference().updateTargetCommit(incoming,
                                         QStringLiteral("Merge '") + branch.name() + QStringLiteral("': Fast forward"));
    checkoutMoved(before, incoming);
}

// Expects HEAD to have moved to after already and makes the work tree follow. If the checkout
// throws a GitError, it moves the reference back to before, then restores files and index, and
// throws the first error again.
void Head::checkoutMoved(const Commit &before, const Commit &after) {
    try {
        // Force overwrites files without asking; fastForward and normalMerge have both run
        // requireCleanWorkTree before they get here.
        repository()->head().checkout(after.tree(), CheckoutType::force);
        return;
    } catch (const GitError &) {
        try {
            // This object may still name the old target; read HEAD anew.
            repository()->head().targetReference().updateTargetCommit(
                before, QStringLiteral("Undo '") + after.oid().sha() + QStringLiteral("': checkout failed"));
            // The failed checkout may have changed the index in memory; the disk still has the old one.
            const Index index(repository());
            // The 1 forces a read from disk even if the file there has not changed, which throws
            // away entries held only in memory.
            git_index_read(index.pointer(), 1);
            const Tree beforeTree = before.tree();
            const Tree afterTree = after.tree();
            WorkTreeRestore written(repository(), WorkTreeRestore::changedPaths(beforeTree, afterTree));
            // A checkout that broke off midway can leave some files old and others new, so the
            // contents of both trees are expected before the old ones are restored.
            written.expect(beforeTree);
            written.expect(afterTree);
            written.restore(beforeTree);
            resetIndex(*repository(), before, written.paths());
        } catch (const std::exception &undo) {
            logUndoFailure(undo);
        }
        // The inner handler has ended by now, so this rethrows the checkout's error and not one
        // from the undo.
        throw;
    }
}

// Each step has its own try block, so a file that cannot be restored does not keep the index from
// being reset. The state cleanup then runs in either case and removes MERGE_HEAD, without which
// the repository would still count as merging.
void Head::abortMerge(const Commit &ours, WorkTreeRestore &written) {
    try {
        written.restore(ours.tree());
    } catch (const std::exception &undo) {
        logUndoFailure(undo);
    }
    try {
        resetIndex(*repository(), ours, written.paths());
    } catch (const std::exception &undo) {
        logUndoFailure(undo);
    }
    git_repository_state_cleanup(repository()->pointer());
}

bool Head::normalMerge(const Branch &branch, const Signature &signature) {
    // Both ways below overwrite the work tree, which would lose uncommitted edits of notes.
    requireCleanWorkTree(branch);
    const Commit ours = targetCommit();
    const Commit theirs = branch.targetCommit();
    git_index *raw = nullptr;
    // This merge yields only an index in memory; HEAD, the work tree and the repository's own
    // index stay untouched, so a failure here needs no undo.
    int result = git_merge_commits(&raw, repository()->pointer(), ours.pointer(), theirs.pointer(), nullptr);
    IndexPointer merged(raw);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Failed to merge ") + branch.name() + QStringLiteral(" to HEAD"), result);

    // With conflicts the merge is run again through git_merge, this time on the work tree, because
    // the files with conflict markers are needed there.
    if (git_index_has_conflicts(merged.get()) == 1) {
        const AnnotatedCommitPointer annotated = annotatedCommit(repository()->pointer(), theirs, result);
        if (result != 0)
            throw gitUnknownError(QStringLiteral("Unable to annotated commit ") + theirs.oid().sha(), result);
        // Whatever the merge writes lies where the two sides differ.
        const Tree oursTree = ours.tree();
        const Tree theirsTree = theirs.tree();
        WorkTreeRestore written(repository(), WorkTreeRestore::changedPaths(oursTree, theirsTree));
        written.expect(oursTree);
        written.expect(theirsTree);
        git_merge_options mergeOptions;
        git_merge_options_init(&mergeOptions, GIT_MERGE_OPTIONS_VERSION);
        git_checkout_options checkout = checkoutOptions(CheckoutType::none);
        checkout.checkout_strategy = mergeCheckoutStrategy;
        // The dry run has already looked for local changes; this checkout has to write, so no
        // notification may stop it.
        checkout.notify_flags = GIT_CHECKOUT_NOTIFY_NONE;
        checkout.notify_cb = nullptr;
        const git_annotated_commit *heads[] = {annotated.get()};
        result = git_merge(repository()->pointer(), heads, 1, &mergeOptions, &checkout);
        if (result != 0) {
            // libgit2 keeps only its latest error, so the exception is built before the calls in
            // abortMerge can replace the message.
            const GitError error =
                gitUnknownError(QStringLiteral("Unable to merge conflicted branch ") + branch.name(), result);
            abortMerge(ours, written);
            throw error;
        }
        // Placed after git_merge has written its files and before resolveConflicts adds copies of
        // its own.
        written.record();
        bool resolved = false;
        try {
            resolved = resolveConflicts(annotated.get(), signature, &written);
        } catch (const std::exception &) {
            Log::line(QStringLiteral("Automatic conflict resolution failed"));
            abortMerge(ours, written);
            throw;
        }
        // A false answer means the conflicts could not be read; it is undone just like an
        // exception.
        if (!resolved) {
            Log::line(QStringLiteral("Automatic conflict resolution failed"));
            abortMerge(ours, written);
            throw GitError::unableToMerge(branch.name());
        }
        return true;
    }

    // Nothing conflicted, so the index in memory becomes the tree directly. Ours is the first
    // parent, which keeps HEAD's own history as the main line.
    const Tree tree = repository()->write(Index(repository(), std::move(merged)));
    const Commit commit = repository()->createCommit(
        tree, {&ours, &theirs}, QStringLiteral("Merge branch '") + branch.name() + QLatin1Char('\''), signature);
    // The files follow only after the commit exists; if that fails, checkoutMoved sets the
    // reference back to ours.
    checkoutMoved(ours, commit);
    return true;
}

// Settles conflicts by keeping both sides: text files are committed with their markers, binary
// ones get theirs as a second file. Runs after git_merge has filled the index and the work tree.
// False is returned before anything is changed; later failures throw and leave the undo to the
// caller. A null written skips the record of added copies.
bool Head::resolveConflicts(const git_annotated_commit *annotatedCommit, const Signature &signature,
                            WorkTreeRestore *written) {
    auto indexOrError = repository()->unsafeIndex();
    if (!std::holds_alternative<IndexPointer>(indexOrError))
        return false;
    Index index(repository(), std::move(std::get<IndexPointer>(indexOrError)));
    // Collected in full first, because the loop below changes the index that the iterator would be
    // walking.
    const std::optional<QStringList> paths = conflictPaths(index.pointer());
    if (!paths)
        return false;
    const git_oid *theirsId = git_annotated_commit_id(annotatedCommit);
    if (!theirsId)
        return false;
    const Commit theirs = repository()->commitLookup(OID(*theirsId));
    const QString workdir = QString::fromUtf8(git_repository_workdir(repository()->pointer()));
    for (const QString &path : *paths) {
        const QByteArray raw = path.toUtf8();
        const git_index_entry *ancestor = nullptr;
        const git_index_entry *ourEntry = nullptr;
        const git_index_entry *theirEntry = nullptr;
        // The entries belong to the index, so they are used up before the adds below alter it. A
        // side that deleted the file stays null.
        git_index_conflict_get(&ancestor, &ourEntry, &theirEntry, index.pointer(), raw.constData());
        // No markers fit into a binary file: the merge left ours, theirs goes beside it.
        if (ourEntry && theirEntry && (isBinary(*repository(), ourEntry) || isBinary(*repository(), theirEntry))) {
            const QByteArray content = repository()->blobLookup(OID(theirEntry->id)).rawContent();
            const QString copy = ConflictCopy::writeBeside(workdir + path, content, theirs.date());
            // libgit2 ends the work tree path with a slash, so cutting its length leaves a
            // relative path: "/notes/" has 7 characters, and "/notes/a/b.png" becomes "a/b.png".
            const QString relative = copy.mid(workdir.size());
            // Noted before the add can throw, so that an abort knows of the copy.
            if (written)
                written->add(relative);
            const int added = git_index_add_bypath(index.pointer(), relative.toUtf8().constData());
            if (added != 0)
                throw gitUnknownError(QStringLiteral("Unable to add ") + relative, added);
        }
        // Stores the file as the merge wrote it, conflict markers included.
        const int result = git_index_add_bypath(index.pointer(), raw.constData());
        if (result != 0)
            throw gitUnknownError(QStringLiteral("Unable to add ") + path, result);
        git_index_conflict_remove(index.pointer(), raw.constData());
    }
    // libgit2 refuses to write a tree from an index that still has conflict entries.
    git_index_conflict_cleanup(index.pointer());
    const int saved = git_index_write(index.pointer());
    if (saved != 0)
        throw gitUnknownError(QStringLiteral("Unable to save index"), saved);

    // git_merge does not move HEAD, so this is still our side and becomes the first parent.
    const Commit ours = repository()->head().targetCommit();
    const Tree tree = repository()->write(index);
    repository()->createCommit(tree, {&ours, &theirs}, QStringLiteral("Merge conflict"), signature);
    git_repository_state_cleanup(repository()->pointer());
    return true;
}

// An empty list means no conflicts, nullopt that they could not be read.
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
    // The loop also ends on an error. A partial list must not pass as complete, since
    // resolveConflicts would then clear the remaining conflicts unhandled.
    if (result != GIT_ITEROVER)
        return std::nullopt;
    return paths;
}
