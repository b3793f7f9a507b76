#pragma once

#include <QUrl>

// True when anything is at the URL's path; a link counts as itself, even when it leads nowhere.
bool existsAt(const QUrl &url);
