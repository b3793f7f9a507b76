#pragma once

#include <QUrl>

// True when something exists at the URL's path and it is a folder.
bool directoryExists(const QUrl &url);
