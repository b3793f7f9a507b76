#pragma once

#include <QString>

// Whether one folder lies inside another, with symbolic links resolved, so a folder reached
// through a link still counts as inside.
namespace PathContainment {
// The absolute path with its links resolved; the part that does not exist yet is kept as written.
QString resolvedPath(const QString &path);
// `inner` is `outer` or lies inside it.
bool isSameOrInside(const QString &inner, const QString &outer);
}
