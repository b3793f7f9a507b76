#pragma once

#include <QString>

// Where the application keeps its files, after the XDG base-directory rules.
namespace StandardFolders {
QString home();
// $XDG_CONFIG_HOME/Quirnel: the typed settings stores.
QString configuration();
// $XDG_DATA_HOME/Quirnel: folder settings archives, bookmarks, window state, git caches.
QString applicationSupport();
// $XDG_CACHE_HOME/Quirnel: notes caches and the folder tree cache; may be deleted at any time.
QString caches();
// The user's documents folder (XDG user dirs, else ~/Documents).
QString documents();
// Default storage root: a folder of our own inside the documents folder, never the whole of it.
QString defaultStorageRoot();
// Creates the folder (and parents) when missing; returns false when it cannot.
bool ensure(const QString &path);
}
