#pragma once

#include <QString>

// The plain form of a short Markdown text, as the note list shows titles and previews: links
// become their text, emphasis, code, heading, quote, bullet and task marks and table bars go,
// and runs of spaces become one. Safe to call from any thread.
namespace PlainMarkdown {
QString plain(const QString &text);
}
