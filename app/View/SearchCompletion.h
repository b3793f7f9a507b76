#pragma once

#include "core/TextRange.h"

#include <QString>

#include <optional>

// The search field's inline completion as rules over plain values: the field's text and
// selection, the first listed note's title and file name, and the settings. Offsets are UTF-16
// units, as the field counts them; "characters" are grapheme clusters.
namespace SearchCompletion {

// What the field shows: its text and the selected part of it.
struct Shown {
    QString text;
    TextRange selection;

    friend bool operator==(const Shown &a, const Shown &b) {
        return a.text == b.text && a.selection.location == b.selection.location && a.selection.length == b.selection.length;
    }
};

// The typed part: the text before the selection, which is the completion while one is shown.
// None when the selection starts at 0.
std::optional<QString> typedPart(const QString &text, TextRange selection);

// A shown completion kept while the user types its next characters: the typed text as typed,
// followed by the part of `lastQuery` past what it stands for, selected. None when the text is
// empty or `lastQuery` does not begin with it, ignoring case and diacritics.
std::optional<Shown> restored(const QString &text, const QString &lastQuery);

// The name a completion of `filter` takes its rest from: the title when it begins with the
// filter, ignoring case and diacritics, else the file name; none when neither does.
std::optional<QString> completionSource(const QString &filter, const QString &title, const QString &fileName);

// The completion of `filter`, typed into a field that shows `fieldText`.
struct Completion {
    // The field's new text; none leaves it as it is.
    std::optional<QString> text;
    // The added part to select; none when there is nothing to complete.
    std::optional<TextRange> selection;
};
// None when the title already is the filter, apart from case: the field stays as it is. The
// filter stays as typed and only the rest of the name is added; a name that adds nothing
// (lower-casing can lengthen a text) offers no completion.
std::optional<Completion> complete(const QString &fieldText, const QString &filter, const QString &title,
                                   const QString &fileName);

// What a rebuilt, non-empty list does to the field, the list and the editor.
enum class ResultAction {
    // A newer search has started since.
    ignore,
    // Select the first note; the field shows the typed part alone.
    select,
    // Select the first note and complete its name.
    selectAndComplete,
    clearEditor,
};
ResultAction resultAction(const QString &typed, const QString &lastSearchQuery, const QString &title,
                          const QString &fileName, bool textMatchAutoSelection, bool skipAutocomplete);

// The selected note's names, for Return.
struct NoteNames {
    QString title;
    QString fileName;
};
// Return in the field: the text to accept when it names the selected note, ignoring case (in
// the note's own case then); none when Return makes a new note.
std::optional<QString> acceptedText(const QString &text, const std::optional<NoteNames> &selected);

// Down in the field: the text without a selected completion; none leaves the text as it is.
std::optional<QString> withoutCompletion(const QString &text, TextRange selection);

}
