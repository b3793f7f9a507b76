#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class Repository;
class Tree;

// Keeps a second version of a work-tree file beside it, under the name conflict copies of notes
// get, so that nothing a clone or a merge would replace is lost. Failures throw GitError.
namespace ConflictCopy {
// The copy's path for a version dated `date`; a second later while that name is taken.
QString freePath(const QString &path, const QDateTime &date);
// Copies the file beside itself, dated by its modification time; the copy's path.
QString copyBeside(const QString &path);
// Writes another version of the file beside it; the copy's path.
QString writeBeside(const QString &path, const QByteArray &content, const QDateTime &date);
// Before a forced checkout of the tree: copies beside itself every work-tree file that the
// checkout would replace with other content or remove to make room; the copies' paths.
QStringList keepFilesReplacedBy(Repository &repository, const Tree &tree);
}
