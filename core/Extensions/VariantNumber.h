#pragma once

#include <QVariant>

#include <optional>

// A number a script answered: any numeric kind, finite; nothing for other kinds (strings of
// digits included).
std::optional<double> variantNumber(const QVariant &value);
