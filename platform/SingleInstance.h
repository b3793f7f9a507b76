#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

// One running instance per user. The first launch holds a lock and listens on a local socket in a
// private folder; a later launch finds the lock taken, hands its arguments to the running one and
// ends. The kernel drops the lock of an instance that died, so the next launch takes over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,   // this process is the running instance
        forwarded, // the running instance took the arguments
        failed,    // it runs but did not answer in time
    };

    // Larger messages are refused: nothing a launch passes comes near it.
    static constexpr qint64 maximumMessageSize = 1 << 20;

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running instance, or hands `arguments` to it and waits for its answer.
    Role claim(const QStringList &arguments, int timeoutMilliseconds = 30000);
    // Stops listening and gives up the lock, so that a new launch becomes the running instance.
    void release();
    bool isListening() const;

    // $XDG_RUNTIME_DIR when it is private, else a private folder of ours in the temp folder;
    // empty when neither can be had. Never the private temporary folder that start-up empties.
    static QString folder();
    static QString socketPath();

    // A message: its length (4 bytes, big-endian), then a JSON array of texts.
    static QByteArray encode(const QStringList &arguments);
    // The texts of one whole message's body; absent unless it is a JSON array of texts.
    static std::optional<QStringList> decode(const QByteArray &body);

signals:
    // A later launch's arguments, on the main thread.
    void argumentsReceived(const QStringList &arguments);

private:
    bool takeLock(const QString &lockPath);
    void listen();
    void accept();
    void read(QLocalSocket *socket);

    int m_lockFd = -1;
    std::unique_ptr<QLocalServer> m_server;
};
