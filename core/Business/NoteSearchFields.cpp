#include "core/Business/NoteSearchFields.h"

#include "core/Business/Note.h"
#include "core/Extensions/SearchFolding.h"

NoteSearchFields NoteSearchFields::of(const Note &note) {
    NoteSearchFields fields;
    note.copySearchFields(&fields, nullptr);
    return fields;
}

bool NoteSearchFields::contains(const QString &foldedTerm) const {
    if (folded)
        return name.contains(foldedTerm) || foldedText.contains(foldedTerm);
    return foldedContains(name, foldedTerm) || foldedContains(text, foldedTerm);
}
