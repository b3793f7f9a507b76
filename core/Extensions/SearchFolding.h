#pragma once

#include <QString>

// Case- and diacritic-free form of a text for insensitive searches: decomposed, non-spacing
// marks dropped, case folded. Two texts match ignoring case and diacritics when their folded
// forms match.
QString foldForSearch(const QString &text);
