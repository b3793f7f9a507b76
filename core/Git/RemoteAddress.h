#pragma once

#include <QString>

// Whether the text can name a remote to clone: an address with a scheme ("ssh://", "file://"), a
// local path, or the short SSH form "user@host:path".
bool isRemoteAddress(const QString &text);
