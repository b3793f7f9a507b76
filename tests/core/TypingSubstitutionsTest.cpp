/*
 * Checks the replacements offered while typing, quotes and dashes, and the spaces that smart
 * insert and delete add or take along. The substitution functions look at the text before the
 * caret and return an optional edit, which the helper applies to a copy; the smart functions
 * return only a range or a text.
 */
#include "core/TypingSubstitutions.h"

#include <gtest/gtest.h>

namespace {

// The text after the substitution at the end of `typed`, or `typed` when none applies.
QString substituted(const QString &typed, bool dash) {
    const TypingSubstitutions::QuoteMarks marks;
    const std::optional<TextEdit> edit =
        dash ? TypingSubstitutions::dash(typed, typed.size()) : TypingSubstitutions::quote(typed, typed.size(), marks);
    if (!edit)
        return typed;
    QString result = typed;
    // The edit's range counts in the old text, but its selection counts in the new one: an empty
    // range at the end, so typing goes on behind the replacement.
    result.replace(edit->range.location, edit->range.length, edit->text);
    EXPECT_EQ(edit->selection, TextRange(result.size(), 0)) << typed.toStdString();
    return result;
}

TEST(TypingSubstitutions, QuotesOpenAfterSpaceAndCloseAfterWords) {
    // An apostrophe inside a word takes the closing single mark, as in "don't".
    const std::pair<const char *, const char *> cases[] = {
        {"\"", "“"}, {"say \"", "say “"}, {"(\"", "(“"}, {"hi\"", "hi”"},
        {"'", "‘"},  {"don'", "don’"},    {"“a'", "“a’"}, {"plain", "plain"},
    };
    for (const auto &[typed, expected] : cases)
        EXPECT_EQ(substituted(QString::fromUtf8(typed), false), QString::fromUtf8(expected)) << typed;
}

TEST(TypingSubstitutions, DashesBetweenWordsOnly) {
    // Two hyphens become an en dash and three an em dash, but only once a space or line end
    // follows. One or four hyphens stay, as do those at a line start or without spaces around
    // them.
    const std::pair<const char *, const char *> cases[] = {
        {"a -- ", "a – "},  {"a --- ", "a — "},   {"a --\n", "a –\n"}, {"a - ", "a - "},
        {"a ---- ", "a ---- "}, {"--- ", "--- "}, {"x\n--- ", "x\n--- "}, {"a--b ", "a--b "},
        {"a --", "a --"},
    };
    for (const auto &[typed, expected] : cases)
        EXPECT_EQ(substituted(QString::fromUtf8(typed), true), QString::fromUtf8(expected)) << typed;
}

TEST(TypingSubstitutions, SmartInsertAndDeleteKeepOneSpaceBetweenWords) {
    using TypingSubstitutions::smartDeleteRange;
    using TypingSubstitutions::smartInsertText;
    // The space behind the word goes with it, leaving "a b". At the end of the text the one in
    // front goes instead, so (2, 4) becomes (1, 5).
    EXPECT_EQ(smartDeleteRange(u"a word b", TextRange(2, 4)), TextRange(2, 5));
    EXPECT_EQ(smartDeleteRange(u"word b", TextRange(0, 4)), TextRange(0, 5));
    EXPECT_EQ(smartDeleteRange(u"a word", TextRange(2, 4)), TextRange(1, 5));
    EXPECT_EQ(smartDeleteRange(u"a wo", TextRange(2, 1)), TextRange(2, 1)) << "part of a word";
    EXPECT_EQ(smartInsertText(u"ab", TextRange(1, 0), QStringLiteral("word")), QStringLiteral(" word "));
    EXPECT_EQ(smartInsertText(u"a b", TextRange(2, 0), QStringLiteral("word")), QStringLiteral("word "));
    EXPECT_EQ(smartInsertText(u"a ", TextRange(2, 0), QStringLiteral("word")), QStringLiteral("word"));
    EXPECT_EQ(smartInsertText(u"ab", TextRange(1, 0), QStringLiteral("-")), QStringLiteral("-")) << "no word";
}

} // namespace
