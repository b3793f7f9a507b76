#pragma once

#include "core/AttributedString.h"

#include <QList>
#include <QString>

class Note;

// The task marks of a note's page. A page's checkbox is told which mark it stands for when the
// page is rendered: its index among every match of the task pattern in the note's plain
// Markdown (code blocks included), so a click flips that very mark even when a code block
// holds marks the page shows as text.
class PreviewTasks {
public:
    PreviewTasks() = delete;

    // The note's text with checkboxes and attachments back as Markdown: what task indexes count in.
    static AttributedString plainMarkdown(const Note &note);
    // The same of a text taken from the note before, on any thread.
    static AttributedString plainMarkdown(const AttributedString &content);
    // Where each task mark "- [ ] " or "- [x] " starts, in text order.
    static QList<qsizetype> taskLocations(const QString &plain);
    // Lines of the text that the page does not have: a front matter block the page shows as a
    // header. 0 without front matter.
    static int previewLineOffset(const QString &plain);

    // Each checkbox of a page rendered with source positions gets "data-task" with the index
    // of the mark its list item starts with; a checkbox whose line has no such mark (a "*" or
    // "+" item) gets none. `plain` is plainMarkdown(), `lineOffset` previewLineOffset().
    static QString numberCheckboxes(const QString &html, const QString &plain, int lineOffset);

    // Flips the task with this index ("1" is the second mark) in the note's text and saves the
    // note through its save. A body that is no decimal number or no index flips nothing but
    // still saves. False when nothing was saved: no note text to act on.
    static bool flip(Note &note, const QString &body);
};
