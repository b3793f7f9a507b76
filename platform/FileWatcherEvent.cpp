/*
 * Builds a watcher event, moving the path into its field.
 */
#include "platform/FileWatcherEvent.h"

#include <utility>

FileWatcherEvent::FileWatcherEvent(quint64 id, QString path, quint32 flags)
    : id(id), path(std::move(path)), flags(flags) {}
