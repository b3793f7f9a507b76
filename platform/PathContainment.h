#pragma once

#include <QString>

// Whether one folder lies inside another, with symbolic links resolved, so a folder reached
// through a link still counts as inside.
namespace PathContainment {
// The absolute path with its links resolved; the part that does not exist yet is kept as written.
QString resolvedPath(const QString &path);
// `inner` is `outer` or lies inside it.
bool isSameOrInside(const QString &inner, const QString &outer);
// `file` is a regular file once every link on its way is followed, and that file lies inside
// `folder` (links resolved there too). A dangling link, a loop or a link that leads out is not:
// what a note's folder links to elsewhere (a key, another user's file) is never read for it.
bool isFileInside(const QString &file, const QString &folder);
// `file`, written as a path inside `folder`, reaches something else through a link: a file
// outside the folder, or nothing (a dangling link, a loop). A path written outside the folder
// is the user's own choice and does not count.
bool leadsOutThroughLink(const QString &file, const QString &folder);
}
