/*
 * Checks a pattern with ICU before building the shared expression from it, so that a pattern ICU
 * rejects yields null instead of an expression. The options are translated to ICU flags first,
 * because the same text can be valid under one set and invalid under another.
 */
#include "core/highlighter/QuietRegex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace {
// Only the flags the highlighter uses; they decide whether ICU accepts the pattern.
uint32_t icuFlags(RegularExpression::Options options) {
    uint32_t flags = 0;
    if (options.testFlag(RegularExpression::Option::caseInsensitive))
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options.testFlag(RegularExpression::Option::anchorsMatchLines))
        flags |= UREGEX_MULTILINE;
    if (options.testFlag(RegularExpression::Option::allowCommentsAndWhitespace))
        flags |= UREGEX_COMMENTS;
    if (options.testFlag(RegularExpression::Option::dotMatchesLineSeparators))
        flags |= UREGEX_DOTALL;
    if (options.testFlag(RegularExpression::Option::ignoreMetacharacters))
        flags |= UREGEX_LITERAL;
    if (options.testFlag(RegularExpression::Option::useUnixLineSeparators))
        flags |= UREGEX_UNIX_LINES;
    if (options.testFlag(RegularExpression::Option::useUnicodeWordBoundaries))
        flags |= UREGEX_UWORD;
    return flags;
}

bool compiles(const QString &pattern, RegularExpression::Options options) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    // The length is passed along, so a null character inside the pattern does not cut it short.
    const icu::UnicodeString source(reinterpret_cast<const UChar *>(pattern.utf16()),
                                    static_cast<int32_t>(pattern.size()));
    // The caller owns what ICU returns. This trial copy only answers whether the pattern compiles
    // and is freed on return.
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(source, icuFlags(options), parseError, status));
    // Warnings also count as success; only error codes reject the pattern.
    return U_SUCCESS(status) && compiled;
}
}

std::shared_ptr<const RegularExpression> compileQuietly(const QString &pattern,
                                                        RegularExpression::Options options) {
    if (!compiles(pattern, options))
        return nullptr;
    return std::make_shared<const RegularExpression>(pattern, options);
}
