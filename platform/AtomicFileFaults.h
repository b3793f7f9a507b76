#pragma once

#include <QByteArray>
#include <QString>

// A stand-in for a full disk or a folder the user may not write, for tests: while armed for a
// folder, every atomic write of a file below it fails with the given error as its bytes go to the
// disk, so the writer's own clean-up runs and the old file stays as it was. Nothing arms it
// outside tests; the writer reads one flag per write.
namespace AtomicFileFaults {
// Writes below `folder` fail with `error` (ENOSPC, EACCES...) until cleared. A later call for
// another folder adds to the ones before.
void fail(const QString &folder, int error);
void clear();
// The error a write of `path` fails with; 0 when none is armed for it.
int errorFor(const QByteArray &path);
}
