#pragma once

#include "core/TextRange.h"

#include <QList>
#include <QString>

#include <optional>

// Where the caret stands in something the editor can complete: a wiki link after "[[", an
// inline tag after "#", or the language word after a code fence. Positions are UTF-16 offsets.
// The detection reads only a short stretch before the caret, so it is cheap on every key.
struct CompletionContext {
    enum class Kind { none, wikiLink, tag, codeBlock };

    Kind kind = Kind::none;
    // Right after "[["; the "#"; right after the fence's backticks.
    qsizetype startPos = 0;

    static CompletionContext none() { return {}; }
    static CompletionContext wikiLink(qsizetype startPos) { return {Kind::wikiLink, startPos}; }
    static CompletionContext tag(qsizetype startPos) { return {Kind::tag, startPos}; }
    static CompletionContext codeBlock(qsizetype startPos) { return {Kind::codeBlock, startPos}; }

    std::optional<qsizetype> startPosition() const;
    // The text being completed: after the "#" for a tag, from the start otherwise.
    TextRange range(qsizetype caret) const;

    friend bool operator==(const CompletionContext &, const CompletionContext &) = default;

    // The context at the caret. `codeBlocks` are the note's cached fenced blocks, in text order
    // (absent: not known yet, which gives no context); `hasNote` is false while the editor shows no note.
    static CompletionContext detect(const QString &text, qsizetype caret, const std::optional<QList<TextRange>> &codeBlocks,
                                    bool hasNote, bool inlineTags);

    static CompletionContext detectCodeBlockContext(const QString &text, qsizetype caret,
                                                    const std::optional<QList<TextRange>> &codeBlocks, bool hasNote);
    static CompletionContext detectCodeBlockLanguageInput(const QString &text, qsizetype caret);
    static CompletionContext detectTagContext(const QString &text, qsizetype caret, bool inlineTags);
    static bool isValidTagStart(const QString &text, qsizetype index);
    static CompletionContext detectWikiContext(const QString &text, qsizetype caret);

    // How far back from the caret each search looks.
    static constexpr qsizetype wikiSearchLength = 100;
    static constexpr qsizetype tagSearchLength = 49;
    static constexpr qsizetype languageSearchLength = 29;
};
