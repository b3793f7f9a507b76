#include "core/Git/RepositoryManager.h"

#include "core/Git/ConfigManager.h"
#include "core/Git/Repository.h"
#include "core/Git/Signature.h"

#include <git2.h>

int RepositoryManager::s_count = 0;

std::mutex &RepositoryManager::lock() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<RepositoryManager> RepositoryManager::make() {
    return std::make_shared<RepositoryManager>(Key{});
}

RepositoryManager::RepositoryManager(Key) {
    std::lock_guard<std::mutex> guard(lock());
    if (s_count == 0)
        git_libgit2_init();
    ++s_count;
}

RepositoryManager::~RepositoryManager() {
    std::lock_guard<std::mutex> guard(lock());
    --s_count;
    if (s_count == 0)
        git_libgit2_shutdown();
}

int RepositoryManager::liveCount() {
    std::lock_guard<std::mutex> guard(lock());
    return s_count;
}

std::unique_ptr<ConfigManager> RepositoryManager::configManager() {
    return std::make_unique<ConfigManager>();
}

std::shared_ptr<Repository> RepositoryManager::initRepository(const QUrl &url, const Signature &signature,
                                                              bool bare, bool shared) {
    auto repository = Repository::initAt(url, shared_from_this(), signature, bare, shared);
    repository->makeInitialCommit(signature);
    return repository;
}

std::shared_ptr<Repository> RepositoryManager::openRepository(const QUrl &url) {
    return Repository::openAt(url, shared_from_this());
}

std::shared_ptr<Repository> RepositoryManager::cloneRepository(const QUrl &from, const QUrl &at,
                                                               const std::shared_ptr<GitProgress> &,
                                                               AuthenticationHandler *authentication) {
    return Repository::cloneFrom(from, at, shared_from_this(), authentication);
}

std::shared_ptr<Repository> RepositoryManager::cloneRepository(const QString &from, const QUrl &at,
                                                               const std::shared_ptr<GitProgress> &,
                                                               AuthenticationHandler *authentication) {
    return Repository::cloneFrom(from, at, shared_from_this(), authentication);
}

Signature RepositoryManager::systemSignature() {
    ConfigManager config;
    QString name = config.readString(QStringLiteral("user.name"));
    QString email = config.readString(QStringLiteral("user.email"));
    if (name.isEmpty())
        name = QStringLiteral("Unknown");
    if (email.isEmpty())
        email = QStringLiteral("unknown@localhost.localdomain");
    return Signature(name, email);
}
