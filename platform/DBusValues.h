#pragma once

#include <QVariant>

// Values as they arrive in D-Bus messages.
namespace DBusValues {
// The value inside any number of variant wrappings; services differ in how deep they wrap.
QVariant unwrapped(QVariant value);
}
