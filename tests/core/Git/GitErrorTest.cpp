/*
 * Pins down the texts and comparison rules of GitError and the way libgit2's last error message
 * ends up in error objects. The first tests need no library state, since they build errors
 * straight from the factory functions. The later ones call libgit2, whose last error is kept per
 * thread, so they clear it before relying on an empty or fallback message.
 */
#include "core/Git/GitError.h"
#include "core/Git/LibGit2Error.h"
#include "core/Git/RepositoryManager.h"

#include <gtest/gtest.h>

#include <git2.h>

#include <vector>

namespace {

// Pairs an error with the exact text it must give, spaces included.
struct ErrorText {
    GitError error;
    const char *text;
};

TEST(GitErrorTest, everyCaseReadsItsText) {
    const std::vector<ErrorText> cases = {
        {GitError::invalidSHA(QStringLiteral("xyz")), "Invalid sha xyz"},
        {GitError::invalidSHA(QStringLiteral("nil")), "Invalid sha nil"},
        {GitError::notFound(QStringLiteral("HEAD")), "Not found ref HEAD"},
        {GitError::invalidSpec(QStringLiteral("refs/tags/v1")), "Invalid spec refs/tags/v1"},
        {GitError::alreadyExists(QStringLiteral("refs/tags/release")), "Already exist ref refs/tags/release"},
        {GitError::ambiguous(QStringLiteral("HEAD -> target")), "Ambiguous HEAD -> target"},
        {GitError::invalidReference(QStringLiteral("Unable to dereference symbolic target"), ReferenceType::symbolic),
         "Invalid ref Unable to dereference symbolic target symbolic"},
        {GitError::invalidReference(QStringLiteral("m"), ReferenceType::oid), "Invalid ref m oid"},
        {GitError::invalidReference(QStringLiteral("m"), ReferenceType::invalid), "Invalid ref m invalid"},
        {GitError::unknownReference(QStringLiteral("Unable to dereference symbolic target")),
         "Unknown ref Unable to dereference symbolic target"},
        // The space before an empty description stays.
        {GitError::unknownError(QStringLiteral("Unable to lookup tree"), -3, QString()), "Unable to lookup tree -3 "},
        // An empty message (the signature at the current time) starts the text with a space.
        {GitError::unknownError(QString(), -1, QStringLiteral("failed to parse signature")),
         " -1 failed to parse signature"},
        {GitError::unknownError(QStringLiteral("diff"), 7, QStringLiteral("x")), "diff 7 x"},
        {GitError::unableToMerge(QStringLiteral("main")), "Unable to merge main"},
        {GitError::modifiedElsewhere(QStringLiteral("refs/heads/main")), "Modified error refs/heads/main"},
        {GitError::notImplemented(QStringLiteral("merge analysis")), "Not implemented merge analysis"},
        {GitError::uncommittedConflict(), "Uncommitted conflict"},
        {GitError::noAddedFiles(), "New files not found"},
    };
    for (const ErrorText &entry : cases) {
        // The same text has to come out as a QString and, in UTF-8, through what(), so code that
        // catches a plain std::exception sees no less.
        EXPECT_EQ(entry.error.associatedValue(), QString::fromUtf8(entry.text));
        EXPECT_STREQ(entry.error.what(), entry.text);
    }
}

TEST(GitErrorTest, casesCompareByKindAndValues) {
    EXPECT_EQ(GitError::uncommittedConflict(), GitError::uncommittedConflict());
    // Neither of these carries a value, so the kind alone must tell them apart.
    EXPECT_FALSE(GitError::uncommittedConflict() == GitError::noAddedFiles());
    EXPECT_EQ(GitError::notFound(QStringLiteral("a")).ref(), QStringLiteral("a"));
    EXPECT_FALSE(GitError::notFound(QStringLiteral("a")) == GitError::notFound(QStringLiteral("b")));
    // Same text, other kind.
    EXPECT_FALSE(GitError::notFound(QStringLiteral("a")) == GitError::invalidSpec(QStringLiteral("a")));
    // The parts stay readable one by one, so callers need not take the joined text "m -12 d" apart
    // to get the code.
    const GitError unknown = GitError::unknownError(QStringLiteral("m"), -12, QStringLiteral("d"));
    EXPECT_EQ(unknown.kind(), GitError::Kind::unknownError);
    EXPECT_EQ(unknown.code(), -12);
    EXPECT_EQ(unknown.desc(), QStringLiteral("d"));
}

TEST(GitErrorTest, unknownErrorCarriesLibgit2sLastMessage) {
    // libgit2 has to be initialized before its functions are called, so the manager is made first
    // and held until the test ends.
    const auto manager = RepositoryManager::make();
    // A message left by earlier work on this thread would otherwise turn up as the description
    // below.
    git_error_clear();
    EXPECT_EQ(git_error_message(), QString());
    // Message and code are each followed by a space, so an empty description leaves the text
    // ending in one.
    EXPECT_EQ(gitUnknownError(QStringLiteral("Unable to x"), -1).associatedValue(), QStringLiteral("Unable to x -1 "));

    git_repository *repository = nullptr;
    // Opening a path that does not exist is a simple way to make the library set a real message.
    const int code = git_repository_open(&repository, "/nonexistent/quirnel/repository");
    ASSERT_NE(code, 0);
    const GitError error = gitUnknownError(QStringLiteral("Unable to x"), code);
    EXPECT_FALSE(error.desc().isEmpty());
    // The description is taken from the error itself, as libgit2's wording and code may differ
    // between versions; what is fixed is the order of message, code and description.
    EXPECT_EQ(error.associatedValue(),
              QStringLiteral("Unable to x ") + QString::number(code) + QStringLiteral(" ") + error.desc());
}

TEST(GitErrorTest, libraryErrorObject) {
    const auto manager = RepositoryManager::make();
    git_error_clear();
    // Nothing is stored in the library at this point, so both codes get the fallback description.
    // The positive 5 shows that the code is kept as given, without a check of its sign.
    for (const int code : {-1, 5}) {
        const LibGit2Error error(code, QStringLiteral("git_repository_index"));
        EXPECT_EQ(error.domain(), QStringLiteral("org.libgit2.libgit2"));
        EXPECT_EQ(error.code(), code);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Unknown libgit2 error."));
        EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("git_repository_index failed."));
    }
    // Without a function name there is no failure reason at all, not a text with a gap in it.
    EXPECT_FALSE(LibGit2Error(-1, std::nullopt).localizedFailureReason().has_value());

    // Once the library holds a message, it takes the place of the fallback text.
    git_error_set_str(GIT_ERROR_INDEX, "index is locked");
    EXPECT_EQ(LibGit2Error(-1, QStringLiteral("git_index_write")).localizedDescription(),
              QStringLiteral("index is locked"));
    // The made-up message must not stay behind for other tests on this thread.
    git_error_clear();
}

}
