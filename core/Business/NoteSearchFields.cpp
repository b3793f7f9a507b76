#include "core/Business/NoteSearchFields.h"

#include "core/Business/Note.h"

NoteSearchFields NoteSearchFields::of(const Note &note) {
    NoteSearchFields fields;
    fields.project = note.project();
    fields.tags = note.tags();
    fields.hasName = !note.name().isEmpty();
    note.withFoldedSearchText([&](const QString &foldedName, const QString &foldedText) {
        fields.foldedName = foldedName;
        fields.foldedText = foldedText;
        return true;
    });
    return fields;
}
