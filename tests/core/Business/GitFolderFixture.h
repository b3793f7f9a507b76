#pragma once

// Note folders with repositories of their own: a fresh repositories folder and secret store per
// test, bare remotes made with the git command-line tool, and the progress lines a folder logs.

#include "core/Business/Project.h"
#include "core/Git/GitProgress.h"
#include "core/UserDefaultsManagement.h"
#include "platform/MemorySecretStore.h"
#include "tests/core/Git/GitFixture.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include <memory>

class GitFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        secrets = std::make_shared<MemorySecretStore>();
        SecretStore::setShared(secrets);
        repositories = TestEnvironment::makeTempDir(QStringLiteral("Repositories"));
        UserDefaultsManagement::setGitStorage(QUrl::fromLocalFile(repositories));
        UserDefaultsManagement::setSeparateRepo(false);
        progress = std::make_unique<GitProgress>(nullptr, [this](const QString &line) { lines.append(line); });
    }
    void TearDown() override {
        UserDefaultsManagement::setSeparateRepo(false);
        SecretStore::setShared(nullptr);
    }

    // A folder of notes; each name is a file made with its own name as content.
    static std::shared_ptr<Project> folderWith(const QStringList &notes, std::shared_ptr<Project> parent = nullptr,
                                               const QString &path = QString()) {
        const QString dir = path.isEmpty() ? TestEnvironment::makeTempDir(QStringLiteral("Notes")) : path;
        QDir().mkpath(dir);
        for (const QString &note : notes)
            GitFixture::writeFile(dir, note, note.toUtf8() + "\n");
        return std::make_shared<Project>(QUrl::fromLocalFile(dir), std::nullopt, false, std::move(parent));
    }

    static QString pathOf(const Project &folder) { return folder.url.toLocalFile(); }

    // An empty bare repository; with notes, one commit of them on "main".
    static QString bareRemote(const QStringList &notes = {}) {
        const QString bare = TestEnvironment::makeTempDir(QStringLiteral("origin"));
        GitFixture::runGit(bare, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare")});
        if (!notes.isEmpty()) {
            const QString seed = GitFixture::makeRepository(notes);
            GitFixture::runGit(seed, {QStringLiteral("push"), QStringLiteral("-q"), bare, QStringLiteral("main")});
        }
        return bare;
    }

    // The git command-line tool on a folder's repository, wherever its git directory lives.
    static QString git(const Project &folder, const QStringList &args) {
        return GitFixture::runGit(pathOf(folder), QStringList{QStringLiteral("--git-dir"),
                                                              folder.getRepositoryUrl().toLocalFile()}
                                                      + args);
    }

    // Entries of the repositories folder, hidden ones too.
    QStringList repositoriesEntries() const {
        return QDir(repositories).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::shared_ptr<MemorySecretStore> secrets;
    QString repositories;
    QStringList lines;
    std::unique_ptr<GitProgress> progress;
};
