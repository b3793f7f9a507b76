#pragma once

#include <QString>

// Names of the attributes carried by attribute runs of an AttributedString.
namespace AttributedStringKey {
// Standard text attributes.
extern const QString font;            // QFont
extern const QString foregroundColor; // QColor
extern const QString backgroundColor; // QColor
extern const QString paragraphStyle;  // ParagraphStyle
extern const QString link;            // QUrl or QString
extern const QString strikethrough;   // int
extern const QString strikethroughColor; // QColor
extern const QString kern;            // double
extern const QString attachment;      // text attachment object

// The program's own markers.
extern const QString tag;             // QString: tag name as placed in an app link, percent-encoded
extern const QString yamlBlock;       // range: location 0, length of the front-matter block
extern const QString todo;            // int: 0 open task, 1 done task
extern const QString attachmentUrl;   // QUrl: file of the attachment
extern const QString attachmentPath;  // QString: link target as written, percent-decoded
extern const QString attachmentTitle; // QString: alt text of the image link
extern const QString attachmentSave;  // QByteArray: contents still to be written
extern const QString attachmentLink;  // QString: the whole image link as the file had it
extern const QString highlight;       // QColor the text had before the search highlight, or null

// Markers of the Markdown text processor.
extern const QString concealedSyntaxFont;   // QFont the syntax characters use while shown
extern const QString concealedSyntaxHidden; // bool: true while the syntax run is hidden
extern const QString collapsedCodeFence;    // bool: true when a code-fence line is collapsed
extern const QString ruleLine;              // bool: true on every character of a rule line
extern const QString accountValue;          // QString: value part of an account line
extern const QString accountSecret;         // bool: true on a value whose label names a secret
}
