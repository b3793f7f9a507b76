#pragma once

#include <QString>
#include <QStringList>

// An e-mail address over the whole text: a local part of letters, digits and
// .!#$%&'*+/=?^_`{|}~- then "@" and dot-separated domain labels of 1 to 63 letters, digits and
// hyphens that neither begin nor end with a hyphen.
bool isValidEmail(const QString &text);

// 8-4-4-4-12 hexadecimal digits separated by hyphens, either case, nothing else.
bool isValidUUID(const QString &text);

// Not empty and every character a Unicode decimal digit.
bool isNumber(const QString &text);

// Exactly six characters, each a hexadecimal digit (ASCII or full-width).
bool isHexColor(const QString &text);

// At least one Unicode letter or mark.
bool isContainsLetters(const QString &text);

// True for the empty text, else when every scalar is white space or a newline.
bool isWhitespace(const QString &text);

// The first occurrence of `prefix`, ignoring case and diacritics, begins at the text's start.
bool startsWith(const QString &text, const QString &prefix);

// At least one term is contained in the text, ignoring case and diacritics; false for no terms.
bool localizedStandardContains(const QString &text, const QStringList &terms);

// Every term occurs as written in the text's lower-case form (the terms are not lower-cased, so
// a term with a capital never matches); true for no terms.
bool localizedCaseInsensitiveContainsTerms(const QString &text, const QStringList &terms);
