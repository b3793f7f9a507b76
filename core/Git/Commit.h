#pragma once

#include "core/Git/GitPointer.h"
#include "core/Git/Object.h"
#include "core/Git/Signature.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>

class Repository;
class Tree;

// One commit; keeps its repository alive. Its message parts, signatures, time and zone are read
// from libgit2 on first use and kept; each can be replaced.
class Commit : public Object {
public:
    Commit(std::shared_ptr<Repository> repository, CommitPointer pointer, const OID &oid);
    Commit(Commit &&) noexcept;
    Commit &operator=(Commit &&) noexcept;
    ~Commit() override;

    OID oid() const override { return m_oid; }
    git_commit *pointer() const { return m_pointer.get(); }
    const std::shared_ptr<Repository> &repository() const { return m_repository; }

    // The message's first paragraph on one line.
    const QString &summary() const;
    void setSummary(const QString &value) { m_summary = value; }
    // The message after the summary; empty when there is none.
    const QString &body() const;
    void setBody(const QString &value) { m_body = value; }
    const Signature &author() const;
    void setAuthor(const Signature &value) { m_author = value; }
    const Signature &committer() const;
    void setCommitter(const Signature &value) { m_committer = value; }
    // The commit time in whole seconds.
    const QDateTime &date() const;
    void setDate(const QDateTime &value) { m_date = value; }
    // The zone of the commit's own offset; none when no zone has that offset.
    const std::optional<QTimeZone> &timeZone() const;
    void setTimeZone(const std::optional<QTimeZone> &value) { m_timeZone = value; }

    // A new tree object each call; throws GitError.
    Tree tree() const;
    // "yyyy-MM-dd HH:mm:ss" in the user's time zone, not the commit's own.
    QString getDate() const;

private:
    std::shared_ptr<Repository> m_repository;
    CommitPointer m_pointer;
    OID m_oid;
    mutable std::optional<QString> m_summary;
    mutable std::optional<QString> m_body;
    mutable std::optional<Signature> m_author;
    mutable std::optional<Signature> m_committer;
    mutable std::optional<QDateTime> m_date;
    mutable std::optional<std::optional<QTimeZone>> m_timeZone;
};
