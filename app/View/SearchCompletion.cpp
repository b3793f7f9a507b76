/*
 * Decides how the search field completes a name, as functions that touch no widget and keep no
 * state, so the caller applies each result. Text is matched in folded form while offsets index the
 * unfolded strings, and headFor bridges the two. resultAction and complete both ask
 * completionSource, so they agree on which name completes the text.
 */
#include "app/View/SearchCompletion.h"

#include "core/Extensions/Graphemes.h"
#include "core/Extensions/SearchFolding.h"

namespace SearchCompletion {

namespace {

// Whether the name begins with the typed text, ignoring case and diacritics.
bool beginsLike(const QString &name, const QString &typed) {
    return foldedStartsWith(name, foldForSearch(typed));
}

// How many units of the name the typed text stands for, ignoring case and diacritics: the
// shortest head of whole characters whose folded form holds all of the typed text's.
qsizetype headFor(const QString &name, const QString &typed) {
    // Folding can change a text's length, so the typed text's own size cannot index the name.
    // Folded lengths are compared instead: for "Meeting" and "mee" the result is 3.
    const qsizetype folded = foldForSearch(typed).size();
    for (const qsizetype boundary : Graphemes::boundaries(name)) {
        if (foldForSearch(name.left(boundary)).size() >= folded)
            return boundary;
    }
    return name.size();
}

bool equalIgnoringCase(const QString &a, const QString &b) {
    // Diacritics still count here, unlike in beginsLike: "cafe" begins "Café" but does not equal
    // it.
    return a.toLower() == b.toLower();
}

}

std::optional<QString> typedPart(const QString &text, TextRange selection) {
    if (selection.location <= 0)
        return std::nullopt;
    return text.left(selection.location);
}

std::optional<Shown> restored(const QString &text, const QString &lastQuery) {
    if (text.isEmpty() || !beginsLike(lastQuery, text))
        return std::nullopt;
    // The typed characters stay as typed; the rest of the completion follows them.
    const QString rest = lastQuery.mid(headFor(lastQuery, text));
    // With "mee" typed and "Meeting" as lastQuery this shows "meeting" with the range (3, 4)
    // selected.
    return Shown{text + rest, TextRange(text.size(), rest.size())};
}

std::optional<QString> completionSource(const QString &filter, const QString &title, const QString &fileName) {
    if (beginsLike(title, filter))
        return title;
    if (beginsLike(fileName, filter))
        return fileName;
    return std::nullopt;
}

std::optional<Completion> complete(const QString &fieldText, const QString &filter, const QString &title,
                                   const QString &fileName) {
    // No value makes suggestAutocomplete return at once, while an empty Completion makes it store
    // the field's text as lastQuery.
    if (equalIgnoringCase(title, filter))
        return std::nullopt;
    const std::optional<QString> source = completionSource(filter, title, fileName);
    if (!source)
        return Completion{};
    const QString added = source->mid(headFor(*source, filter));
    if (added.isEmpty())
        return Completion{};
    Completion completion;
    // The typed characters stay as typed; the added ones come from the name.
    if (fieldText != filter + added)
        completion.text = filter + added;
    completion.selection = TextRange(filter.size(), added.size());
    return completion;
}

ResultAction resultAction(const QString &typed, const QString &lastSearchQuery, const QString &title,
                          const QString &fileName, bool textMatchAutoSelection, bool skipAutocomplete) {
    // The order matters: an outdated result is dropped first, and an exact title still selects its
    // note while skipAutocomplete is set.
    if (typed != lastSearchQuery)
        return ResultAction::ignore;
    if (equalIgnoringCase(title, typed) || textMatchAutoSelection)
        return ResultAction::select;
    if (skipAutocomplete)
        return ResultAction::clearEditor;
    if (completionSource(typed, title, fileName))
        return ResultAction::selectAndComplete;
    return ResultAction::clearEditor;
}

std::optional<QString> acceptedText(const QString &text, const std::optional<NoteNames> &selected) {
    if (!selected || text.isEmpty() ||
        (!equalIgnoringCase(text, selected->title) && !equalIgnoringCase(text, selected->fileName)))
        return std::nullopt;
    QString accepted = text;
    if (equalIgnoringCase(selected->title, accepted) && selected->title != accepted)
        accepted = selected->title;
    if (equalIgnoringCase(selected->fileName, accepted) && selected->fileName != accepted)
        accepted = selected->fileName;
    return accepted;
}

std::optional<QString> withoutCompletion(const QString &text, TextRange selection) {
    // A bare caret (length 0) or a selection from the start is not a completion.
    if (selection.location < 1 || selection.length < 1 || text.size() < selection.location)
        return std::nullopt;
    return text.left(selection.location);
}

}
