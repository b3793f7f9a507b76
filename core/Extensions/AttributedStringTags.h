#pragma once

#include "core/AttributedString.h"
#include "core/Extensions/TagMark.h"

#include <QList>
#include <QString>

#include <optional>

// A word after "#" that can name a tag: no number or colour ("12", "fff").
bool isValidTag(const QString &tag);

// The tags of the text in text order: marks inside `codeBlocks`, in indented code or in code
// spans are no tags, nor are numbers and colours ("#12", "#fff").
QList<TagMark> tagMarks(const AttributedString &text, const std::optional<QList<TextRange>> &codeBlocks);

// Renames the tag `name` (with or without its "#") and every tag below it to `replacement`
// ("#new"), in place, among `marks` of this text: "#a/b" under "#a" becomes "#new/b". Letter
// case aside the tag must match whole. The empty replacement removes each such mark whole,
// with what stands below it. True when the text changed.
bool replaceTag(AttributedString &text, const QList<TagMark> &marks, const QString &name, const QString &replacement);
