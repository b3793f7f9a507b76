#pragma once

#include <git2.h>

#include <QString>

#include <optional>

// A libgit2 object id as a value; all zero by default.
struct OID {
    git_oid oid{};

    OID() = default;
    explicit OID(const git_oid &gitOid) : oid(gitOid) {}
    // Parses 40 hexadecimal characters; none or a rejected text throws invalidSHA.
    static OID withSha(const std::optional<QString> &sha);

    // 40 lower-case hexadecimal characters.
    QString sha() const;

    friend bool operator==(const OID &a, const OID &b) { return git_oid_equal(&a.oid, &b.oid) != 0; }
};
