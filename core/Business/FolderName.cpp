#include "core/Business/FolderName.h"

#include <QCoreApplication>

namespace FolderName {

bool isValid(const QString &name) {
    if (name.isEmpty() || name.contains(u'/') || name.contains(QChar(u'\0')))
        return false;
    // "." and ".." as well: the library does not list hidden folders.
    return !name.startsWith(u'.');
}

QString invalidMessage(const QString &name) {
    return QCoreApplication::translate("FolderName", "\"%1\" is not a valid folder name.").arg(name);
}

}
