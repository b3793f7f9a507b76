#pragma once

#include <QString>
#include <QUrl>

// True when anything is at the URL's path; a link counts as itself, even when it leads nowhere.
bool existsAt(const QUrl &url);

// True when the path leads to a file or folder, following links; says which when asked.
bool existsFollowingLinks(const QString &path, bool *isDirectory = nullptr);
