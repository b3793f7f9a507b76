#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// Case- and diacritic-free form of a text for insensitive searches: decomposed, non-spacing
// marks dropped, case folded. Two texts match ignoring case and diacritics when their folded
// forms match.
//
// Characters below U+0100 fold alone (each is a starter that nothing reorders across), so a text
// folds as the concatenation of its pieces cut before any of them: those characters go through a
// table, and only the runs of other characters through normalisation and case folding.
QString foldForSearch(const QString &text);

// The same, the whole text normalised and folded in one piece: what foldForSearch must equal.
QString foldForSearchAtOnce(QStringView text);

// foldForSearch(text), asking `carryOn` after about every `partSize` characters; none as soon
// as it answers false. For texts so long that their fold must be able to stop half-way.
std::optional<QString> foldForSearchInParts(QStringView text, qsizetype partSize, const std::function<bool()> &carryOn);

// foldForSearch(text).contains(foldedTerm), folding a small part of the text at a time and
// keeping none of it: the search of a text whose fold is not made yet.
bool foldedContains(QStringView text, QStringView foldedTerm);

// foldForSearch(text).startsWith(foldedPrefix), folding only as much of the text's head as the
// answer needs: a list sort asks it of every listed title at each keystroke.
bool foldedStartsWith(const QString &text, const QString &foldedPrefix);
