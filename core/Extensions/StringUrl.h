#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// A link text turned into a URL: "~" stands for the user's home folder, an absolute path gives a
// file URL, "./" is resolved against `noteFolder` (the folder of the note the link is in) when one
// is given, anything else is parsed as a URL; nullopt when that does not parse.
std::optional<QUrl> createURL(const QString &text, const std::optional<QUrl> &noteFolder = std::nullopt);
