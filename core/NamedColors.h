#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The application's own named colours, each with a light and a dark variant.
namespace NamedColors {
// The variant for the current appearance (UserDataService's dark flag); absent for an unknown name.
std::optional<QColor> color(const QString &name);
std::optional<QColor> color(const QString &name, bool dark);
}
