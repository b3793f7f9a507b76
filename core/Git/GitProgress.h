#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// Reports git work as one line at a time: on standard output, in a status field and, for the
// folder workflow's steps, as the folder's git status.
class GitProgress {
public:
    // The field is any object of the main thread with a "text" property (a line edit or label);
    // its line is set there, whichever thread reports. The setter stores a step message as the
    // folder's git status. Made on the main thread.
    GitProgress(QObject *statusTextField, std::function<void(const QString &)> projectGitStatus);

    // Main thread only.
    QObject *statusTextField() const { return m_statusTextField ? m_statusTextField->data() : nullptr; }

    // "git <action>: chunk <current> from <total>".
    void log(quint64 current, quint64 total, const QString &action);
    // A step message: becomes the folder's git status, then is sent.
    void log(const QString &message);
    void send(const QString &message);

private:
    std::function<void(const QString &)> m_projectGitStatus;
    // Read only on the main thread, where the field may also go away; other threads only pass
    // the holder along.
    std::shared_ptr<const QPointer<QObject>> m_statusTextField;
};
