/*
 * Sends each progress line to the log at once and to the status field through the main queue; a
 * step message goes to the folder's status setter first.
 */
#include "core/Git/GitProgress.h"

#include "core/MainQueue.h"
#include "platform/Log.h"

#include <QVariant>

#include <utility>

GitProgress::GitProgress(QObject *statusTextField, std::function<void(const QString &)> projectGitStatus)
    : m_projectGitStatus(std::move(projectGitStatus)),
      m_statusTextField(statusTextField ? std::make_shared<const QPointer<QObject>>(statusTextField) : nullptr) {}

// Chunk counts skip the folder's git status, which keeps the last step message.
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
    if (!m_statusTextField)
        return;
    // Queued, so lines reach the field in the order they were sent; the field may be gone by then.
    MainQueue::async([field = m_statusTextField, message] {
        // Checked when the queued task runs, not when it is sent, as the field can be destroyed in
        // between.
        if (QObject *target = field->data())
            target->setProperty("text", message);
    });
}
