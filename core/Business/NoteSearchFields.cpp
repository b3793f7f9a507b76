#include "core/Business/NoteSearchFields.h"

#include "core/Business/Note.h"
#include "core/Extensions/SearchFolding.h"

NoteSearchFields NoteSearchFields::of(const Note &note) {
    NoteSearchFields fields;
    note.copySearchFields(&fields, nullptr);
    return fields;
}

bool NoteSearchFields::contains(const FoldedTerm &term) const {
    // The text first: a term most notes hold is found there, and the name is not read at all.
    if (folded)
        return foldedText.contains(term) || name.contains(term.text());
    return foldedContains(text, term.text()) || foldedContains(name, term.text());
}

const void *NoteSearchFields::firstRead() const {
    if (!folded)
        return text.constData();
    return foldedText.utf8().isEmpty() ? static_cast<const void *>(name.constData()) : foldedText.utf8().constData();
}
