/*
 * Reads a commit's message parts, signatures, time and zone from libgit2 on first use and keeps
 * each in an optional, so a value set beforehand is returned without asking libgit2. The const
 * getters fill these optionals without a lock, so one commit must not be read from several threads
 * at once. tree() is not kept and looks the tree up anew.
 */
#include "core/Git/Commit.h"

#include "core/Git/GitError.h"
#include "core/Git/Repository.h"
#include "core/Git/Tree.h"

#include <QLocale>

#include <utility>

Commit::Commit(std::shared_ptr<Repository> repository, CommitPointer pointer, const OID &oid)
    : m_repository(std::move(repository)), m_pointer(std::move(pointer)), m_oid(oid) {}

Commit::Commit(Commit &&) noexcept = default;
Commit &Commit::operator=(Commit &&) noexcept = default;
Commit::~Commit() = default;

const QString &Commit::summary() const {
    if (!m_summary) {
        const char *text = git_commit_summary(m_pointer.get());
        // A null text is kept as an empty string, so the optional is filled and libgit2 is not
        // asked again.
        m_summary = text ? QString::fromUtf8(text) : QString();
    }
    return *m_summary;
}

const QString &Commit::body() const {
    if (!m_body) {
        const char *text = git_commit_body(m_pointer.get());
        m_body = text ? QString::fromUtf8(text) : QString();
    }
    return *m_body;
}

const Signature &Commit::author() const {
    if (!m_author)
        m_author = Signature(git_commit_author(m_pointer.get()));
    return *m_author;
}

const Signature &Commit::committer() const {
    if (!m_committer)
        m_committer = Signature(git_commit_committer(m_pointer.get()));
    return *m_committer;
}

const QDateTime &Commit::date() const {
    if (!m_date)
        m_date = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(git_commit_time(m_pointer.get())), Qt::UTC);
    return *m_date;
}

const std::optional<QTimeZone> &Commit::timeZone() const {
    if (!m_timeZone) {
        // libgit2 gives the offset in minutes and QTimeZone wants seconds: 120 becomes 7200, two
        // hours east of UTC.
        const QTimeZone zone(git_commit_time_offset(m_pointer.get()) * 60);
        // The outer optional says whether the zone was worked out, the inner one whether there is
        // a zone. An invalid zone therefore fills the outer with an empty inner, and is not tried
        // again.
        m_timeZone = zone.isValid() ? std::optional<QTimeZone>(zone) : std::nullopt;
    }
    return *m_timeZone;
}

Tree Commit::tree() const {
    git_tree *raw = nullptr;
    const int result = git_commit_tree(&raw, m_pointer.get());
    // Owned before the check, so the throw below cannot leak it.
    ObjectPointer slot(gitCast<git_object>(raw));
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to find tree from commit"), result);
    return Tree(m_repository, std::move(slot));
}

QString Commit::getDate() const {
    // Goes through date(), so a replaced date shows here as well.
    return QLocale().toString(date().toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
