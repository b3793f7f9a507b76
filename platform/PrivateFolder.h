#pragma once

#include <QString>

// Folders only this user can enter: the private temporary folder and the single-instance socket
// live in them, so no other account can read unlocked notes or talk to the running app.
namespace PrivateFolder {
// A real folder (not a symbolic link) owned by this user that nobody else may enter.
bool isPrivate(const QString &path);
// Makes the folder with mode 0700 when missing, then insists it is a real folder of ours and
// takes every right of others away; false when it cannot.
bool ensure(const QString &path);
}
