#pragma once

#include <QUrl>

#include <memory>
#include <mutex>

class ConfigManager;
class GitProgress;
class AuthenticationHandler;
class Repository;
class Signature;

// Keeps libgit2 initialised while any manager lives and makes repositories. Every repository
// holds its manager, so managers are shared: make them with make().
class RepositoryManager : public std::enable_shared_from_this<RepositoryManager> {
    struct Key {};

public:
    static std::shared_ptr<RepositoryManager> make();
    explicit RepositoryManager(Key);
    virtual ~RepositoryManager();
    RepositoryManager(const RepositoryManager &) = delete;
    RepositoryManager &operator=(const RepositoryManager &) = delete;

    virtual std::unique_ptr<ConfigManager> configManager();
    // A new repository whose HEAD branch holds one commit, "Initial commit".
    virtual std::shared_ptr<Repository> initRepository(const QUrl &url, const Signature &signature, bool bare,
                                                       bool shared);
    virtual std::shared_ptr<Repository> openRepository(const QUrl &url);
    // Progress reaches the user through the libgit2 callbacks, not through the progress argument.
    virtual std::shared_ptr<Repository> cloneRepository(const QUrl &from, const QUrl &at,
                                                        const std::shared_ptr<GitProgress> &progress,
                                                        AuthenticationHandler *authentication);
    // The same for a remote given as its address text ("user@host:path" included).
    virtual std::shared_ptr<Repository> cloneRepository(const QString &from, const QUrl &at,
                                                        const std::shared_ptr<GitProgress> &progress,
                                                        AuthenticationHandler *authentication);
    // From "user.name" and "user.email" of the user's default git configuration.
    virtual Signature systemSignature();

    // Number of live managers; libgit2 is initialised exactly while it is above zero.
    static int liveCount();

private:
    static std::mutex &lock();
    static int s_count;
};
