#pragma once

#include "core/TextRange.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct LanguageDefinition;
class Mode;

// Widens an edit of a code block to the multi-line comments and strings around it, as
// CodeHighlighter::expandRangeForMultilineConstructs describes. For the last few blocks it
// keeps where each mode's begin pattern matches and, once asked, where its end pattern closes
// each of those. After an edit the begin matches are searched again only over the lines an
// attempt can read of the changed text, and a closing that may have moved is searched again
// only from where its last search could first have read it, so one typed character costs
// about the same wherever it is in the block. A mode whose patterns may look arbitrarily far
// (see PatternReach) is searched from the block's start on every call instead.
// Safe to call from several threads.
class ConstructIndex {
public:
    ConstructIndex();
    ~ConstructIndex();
    ConstructIndex(const ConstructIndex &) = delete;
    ConstructIndex &operator=(const ConstructIndex &) = delete;

    // The edited range widened within the code range; none when nothing widens it.
    std::optional<TextRange> widen(const QString &text, TextRange editedRange, TextRange codeRange,
                                   const LanguageDefinition &language);

private:
    struct Block;
    // The kept block for this code, brought in line with it, or a new one.
    Block &blockFor(const QString &text, TextRange codeRange, const LanguageDefinition &language,
                    const std::vector<const Mode *> &rules);

    std::mutex m_lock;
    // Most recently used first.
    std::vector<std::unique_ptr<Block>> m_blocks;
};
