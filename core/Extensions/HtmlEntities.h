#pragma once

#include <QString>

// The character references HTML writers put into attribute values ("&amp;", "&lt;", "&gt;",
// "&quot;", "&apos;" and numeric ones such as "&#39;" or "&#x27;") replaced by their
// characters; any other "&" stays as it is.
QString decodingHtmlEntities(const QString &text);
