#pragma once

#include <git2.h>

#include <memory>

// Owning handle of one libgit2 object: frees it with its matching release function, once.
template <typename T, void (*Free)(T *)>
struct GitDeleter {
    void operator()(T *object) const noexcept {
        if (object)
            Free(object);
    }
};

template <typename T, void (*Free)(T *)>
using GitPointer = std::unique_ptr<T, GitDeleter<T, Free>>;

using RepositoryPointer = GitPointer<git_repository, git_repository_free>;
using IndexPointer = GitPointer<git_index, git_index_free>;
using ReferencePointer = GitPointer<git_reference, git_reference_free>;
using BranchIteratorPointer = GitPointer<git_branch_iterator, git_branch_iterator_free>;
using ConfigPointer = GitPointer<git_config, git_config_free>;
using CommitPointer = GitPointer<git_commit, git_commit_free>;
using ObjectPointer = GitPointer<git_object, git_object_free>;
using TreeEntryPointer = GitPointer<git_tree_entry, git_tree_entry_free>;
using BlobPointer = GitPointer<git_blob, git_blob_free>;
using RevwalkPointer = GitPointer<git_revwalk, git_revwalk_free>;
using DiffPointer = GitPointer<git_diff, git_diff_free>;
using StatusListPointer = GitPointer<git_status_list, git_status_list_free>;
using SignaturePointer = GitPointer<git_signature, git_signature_free>;
using RemotePointer = GitPointer<git_remote, git_remote_free>;
using AnnotatedCommitPointer = GitPointer<git_annotated_commit, git_annotated_commit_free>;
using IndexConflictIteratorPointer = GitPointer<git_index_conflict_iterator, git_index_conflict_iterator_free>;

// libgit2's objects share one opaque layout family; a peeled or looked-up git_object of a known
// kind is handed on as that kind.
template <typename To, typename From>
To *gitCast(From *object) {
    return reinterpret_cast<To *>(object);
}
