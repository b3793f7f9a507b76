#pragma once

#include <QString>

#include <optional>

// The title of a downloaded web page, for the link text of a dropped address.

// The cleaned text of the first complete title element (tag names in any case, attributes
// allowed); absent without one.
std::optional<QString> extractTitle(const QString &html);

// Six named references and numeric ones ("&#65;", "&#x41;"; only a lower-case "x" marks
// hexadecimal) decoded, the ends trimmed, every run of white space one space.
QString cleanHTMLString(const QString &string);
