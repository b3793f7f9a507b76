#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The path of `from` (made absolute) behind the path of `to` and the separator after it; none
// when `from` does not lie inside `to`.
std::optional<QString> relativePath(const QUrl &from, const QUrl &to);
