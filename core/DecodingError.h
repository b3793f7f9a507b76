#pragma once

#include <QString>

#include <stdexcept>

// Stored JSON that does not have the shape its reader expects: not JSON, a required key
// missing, or a value of another kind.
class DecodingError : public std::runtime_error {
public:
    explicit DecodingError(const QString &description) : std::runtime_error(description.toStdString()) {}

    QString localizedDescription() const { return QString::fromStdString(what()); }
};
