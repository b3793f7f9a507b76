#pragma once

#include "core/Extensions/AttachmentNoteContext.h"

#include <QUrl>

class Note;

// Which attachment files belong to one note alone, so that removing or converting it may take
// them along without breaking another note's links.

AttachmentNoteContext attachmentContext(const Note &note);

// Inside the "i/" or "files/" folder of the flat note's own folder, once "." and ".." are
// resolved; a TextBundle's files are inside its bundle.
bool isInOwnAttachmentFolder(const Note &note, const QUrl &file);

// Another registered note of the same folder links the file (its loaded text, else its text on
// the disk, and its cached image and attachment lists).
bool isLinkedByAnotherNote(const Note &note, const QUrl &file);
