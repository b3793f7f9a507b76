#pragma once

#include <QString>

// The program's own clipboard and drag formats; the identifiers are the whole contract
// between the view that writes and the view that reads.
namespace PasteboardType {
extern const QString note;       // dragged notes' URLs, in row order
extern const QString project;    // one dragged folder's path as text per item
extern const QString attributed; // styled text of the editor, see AttributedPasteboardPayload
}
