#include "core/Business/NoteSearchFields.h"

#include "core/Business/Note.h"
#include "core/Extensions/SearchFolding.h"

NoteSearchFields NoteSearchFields::of(const Note &note) {
    NoteSearchFields fields;
    fields.project = note.project();
    fields.tags = note.tags();
    fields.hasName = !note.name().isEmpty();
    note.withSearchText([&](bool folded, const QString &name, const QString &text, const FoldedText &foldedText) {
        fields.folded = folded;
        fields.name = name;
        fields.text = text;
        fields.foldedText = foldedText;
    });
    return fields;
}

bool NoteSearchFields::contains(const QString &foldedTerm) const {
    if (folded)
        return name.contains(foldedTerm) || foldedText.contains(foldedTerm);
    return foldedContains(name, foldedTerm) || foldedContains(text, foldedTerm);
}
