#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// Reports git work as one line at a time: on standard output, in a status field and, for the
// folder workflow's steps, as the folder's git status.
class GitProgress {
public:
    // The field is any object with a "text" property (a line edit or label); its line is set on
    // the field's own thread. The setter stores a step message as the folder's git status.
    GitProgress(QObject *statusTextField, std::function<void(const QString &)> projectGitStatus);

    QObject *statusTextField() const { return m_statusTextField; }

    // "git <action>: chunk <current> from <total>".
    void log(quint64 current, quint64 total, const QString &action);
    // A step message: becomes the folder's git status, then is sent.
    void log(const QString &message);
    void send(const QString &message);

private:
    std::function<void(const QString &)> m_projectGitStatus;
    QPointer<QObject> m_statusTextField;
};
