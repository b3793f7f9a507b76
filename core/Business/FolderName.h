#pragma once

#include <QString>

// Names the user gives folders of the library. A name is one path component: anything that
// would lead elsewhere ("/", "..") or hide the folder from the library (a leading ".") is
// refused, so a typed name can never move a folder out of its parent.
namespace FolderName {
bool isValid(const QString &name);
// The alert's text for a refused name.
QString invalidMessage(const QString &name);
}
