#pragma once

#include <QString>

#include <optional>

// Markdown to the HTML fragment of a note body with cmark-gfm: tables, autolinks,
// strikethrough, task lists and footnotes; raw HTML is kept and every soft line break becomes
// a line break. With sourcePositions each block carries "data-sourcepos", counted in lines of
// the text handed in (the text passes here never add or remove a line). Absent only when
// cmark-gfm makes no parser or no document.
std::optional<QString> renderMarkdownHTML(const QString &markdown, bool sourcePositions, bool keepBlankLines);

// Each run of two or more blank lines inside the text (not at its start or end, not in a
// fence) starts with a gap element as high as the run, so the preview keeps the space.
QString keepExtraBlankLines(const QString &text);

// Each line of exactly "---" between the first and the last line and outside backtick fences
// becomes "<hr>", so it is a rule after its paragraph rather than a heading underline.
QString replaceHorizontalRulesOutsideCodeBlocks(const QString &text);
