#pragma once

#include <QByteArray>

// Bytes handed from this process to the program it starts next, through a pipe that program
// inherits: they are never on disk, in its arguments or in its environment, which only holds the
// pipe's number under a name.
namespace ProcessHandover {
// Puts `bytes` into a new pipe whose reading end every program started from now on inherits, and
// names it under `name` in the environment. False, with nothing handed over, when the pipe cannot
// be made or the bytes do not fit into it at once.
bool offer(const char *name, const QByteArray &bytes);
// What this process was handed under `name`; empty without a handover. Reads once: the pipe is
// closed and the name removed, so nothing started later inherits either.
QByteArray take(const char *name);
}
