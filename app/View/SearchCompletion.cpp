#include "app/View/SearchCompletion.h"

#include "core/Extensions/Graphemes.h"
#include "core/Extensions/SearchFolding.h"

namespace SearchCompletion {

namespace {

bool beginsIgnoringCase(const QString &name, const QString &prefix) {
    return name.size() >= prefix.size() && name.toLower().startsWith(prefix.toLower());
}

bool equalIgnoringCase(const QString &a, const QString &b) {
    return a.toLower() == b.toLower();
}

}

std::optional<QString> typedPart(const QString &text, TextRange selection) {
    if (selection.location <= 0)
        return std::nullopt;
    return text.left(selection.location);
}

std::optional<Shown> restored(const QString &text, const QString &lastQuery) {
    if (text.isEmpty() || !foldedStartsWith(lastQuery, foldForSearch(text)))
        return std::nullopt;
    // Counted in characters: an emoji or an accent typed as two units still covers one.
    const qsizetype cut = Graphemes::offsetOf(lastQuery, Graphemes::count(text));
    return Shown{lastQuery, TextRange(cut, lastQuery.size() - cut)};
}

std::optional<QString> completionSource(const QString &filter, const QString &title, const QString &fileName) {
    if (beginsIgnoringCase(title, filter))
        return title;
    if (beginsIgnoringCase(fileName, filter))
        return fileName;
    return std::nullopt;
}

std::optional<Completion> complete(const QString &fieldText, const QString &filter, const QString &title,
                                   const QString &fileName) {
    if (equalIgnoringCase(title, filter))
        return std::nullopt;
    const std::optional<QString> source = completionSource(filter, title, fileName);
    if (!source)
        return Completion{};
    const qsizetype added = source->size() - filter.size();
    Completion completion;
    // The typed characters keep the user's case; the added ones come from the name.
    if (!equalIgnoringCase(*source, fieldText))
        completion.text = filter + source->right(added);
    completion.selection = TextRange(filter.size(), added);
    return completion;
}

ResultAction resultAction(const QString &typed, const QString &lastSearchQuery, const QString &title,
                          const QString &fileName, bool textMatchAutoSelection, bool skipAutocomplete) {
    if (typed != lastSearchQuery)
        return ResultAction::ignore;
    if (equalIgnoringCase(title, typed) || textMatchAutoSelection)
        return ResultAction::select;
    if (skipAutocomplete)
        return ResultAction::clearEditor;
    if (title.toLower().startsWith(typed.toLower()) || fileName.toLower().startsWith(typed.toLower()))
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
    if (selection.location < 1 || selection.length < 1 || text.size() < selection.location)
        return std::nullopt;
    return text.left(selection.location);
}

}
