#pragma once

#include <QString>
#include <QStringView>

// Tag paths as notes hold them: "work/alpha/plan", parts joined by "/".

// The top-level part: "work" of "work/alpha".
inline QString firstPathPart(const QString &path) {
    const qsizetype slash = path.indexOf(u'/');
    return slash < 0 ? path : path.left(slash);
}

// `tag` is `name` or lies below it: "a/b" is below "a", "ab" is not.
inline bool isTagAtOrBelow(QStringView tag, QStringView name, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    if (!tag.startsWith(name, cs))
        return false;
    return tag.size() == name.size() || tag.at(name.size()) == u'/';
}
