/*
 * Peels off D-Bus variant layers until another type appears; a plain value returns unchanged.
 */
#include "platform/DBusValues.h"

#include <QDBusVariant>

namespace DBusValues {

QVariant unwrapped(QVariant value) {
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

}
