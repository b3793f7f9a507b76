#include "core/Business/NoteSearchFields.h"

#include "core/Business/Note.h"
#include "core/Extensions/SearchFolding.h"

NoteSearchFields NoteSearchFields::of(const Note &note) {
    NoteSearchFields fields;
    fields.project = note.project();
    fields.tags = note.tags();
    fields.hasName = !note.name().isEmpty();
    note.withSearchText([&](bool folded, const QString &name, const QString &text) {
        fields.folded = folded;
        fields.foldedName = name;
        fields.foldedText = text;
    });
    return fields;
}

bool NoteSearchFields::contains(const QString &foldedTerm) const {
    if (folded)
        return foldedName.contains(foldedTerm) || foldedText.contains(foldedTerm);
    return foldedContains(foldedName, foldedTerm) || foldedContains(foldedText, foldedTerm);
}
