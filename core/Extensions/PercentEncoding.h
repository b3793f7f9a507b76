#pragma once

#include <QString>

#include <optional>

// The sets of characters a URL part may carry unencoded. ASCII letters and digits belong to
// every URL set; `alphanumerics` keeps every Unicode letter, mark and number.
enum class PercentEncodingSet {
    urlPathAllowed,     // also !$&'()*+,-./:=@_~
    urlQueryAllowed,    // also !$&'()*+,-./:;=?@_~
    urlHostAllowed,     // also !$&'()*+,-.:;=[]_~
    urlFragmentAllowed, // also !$&'()*+,-./:;=?@_~
    alphanumerics,
};

// Every character outside the set written as "%XX" per UTF-8 byte (upper-case hex); nullopt
// when the text holds a lone surrogate, which has no UTF-8 form.
std::optional<QString> addingPercentEncoding(const QString &text, PercentEncodingSet allowed);

// "%XX" sequences decoded as UTF-8; nullopt when a "%" is not followed by two hex digits or
// the decoded bytes are not valid UTF-8.
std::optional<QString> removingPercentEncoding(const QString &text);
