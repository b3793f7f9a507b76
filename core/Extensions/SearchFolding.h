#pragma once

#include <QString>

// Case- and diacritic-free form of a text for insensitive searches: decomposed, non-spacing
// marks dropped, case folded. Two texts match ignoring case and diacritics when their folded
// forms match.
QString foldForSearch(const QString &text);

// foldForSearch(text).startsWith(foldedPrefix), folding only as much of the text's head as the
// answer needs: a list sort asks it of every listed title at each keystroke.
bool foldedStartsWith(const QString &text, const QString &foldedPrefix);
