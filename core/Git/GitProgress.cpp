#include "core/Git/GitProgress.h"

#include "platform/Log.h"

#include <QMetaObject>
#include <QVariant>

#include <utility>

GitProgress::GitProgress(QObject *statusTextField, std::function<void(const QString &)> projectGitStatus)
    : m_projectGitStatus(std::move(projectGitStatus)), m_statusTextField(statusTextField) {}

void GitProgress::log(quint64 current, quint64 total, const QString &action) {
    send(QStringLiteral("git ") + action + QStringLiteral(": chunk ") + QString::number(current)
         + QStringLiteral(" from ") + QString::number(total));
}

void GitProgress::log(const QString &message) {
    if (m_projectGitStatus)
        m_projectGitStatus(message);
    send(message);
}

void GitProgress::send(const QString &message) {
    Log::line(message);
    QObject *field = m_statusTextField.data();
    if (!field)
        return;
    // Queued, so lines reach the field in the order they were sent, on its own thread.
    QPointer<QObject> guard(field);
    QMetaObject::invokeMethod(
        field,
        [guard, message] {
            if (guard)
                guard->setProperty("text", message);
        },
        Qt::QueuedConnection);
}
