#include "core/highlighter/CommonModes.h"

// The string rules are written in their unrolled possessive form: they accept exactly the
// texts of a quote, any run of non-quote non-backslash characters or backslash escapes, and
// a quote, but never backtrack, so a very long literal neither exhausts the engine's
// backtracking memory nor goes unstyled.

const Mode &CommonModes::stringDouble() {
    static const Mode mode(QStringLiteral("string"), QStringLiteral(R"("[^"\\]*+(?:\\.[^"\\]*+)*+")"));
    return mode;
}

const Mode &CommonModes::stringSingle() {
    static const Mode mode(QStringLiteral("string"), QStringLiteral(R"('[^'\\]*+(?:\\.[^'\\]*+)*+')"));
    return mode;
}

const Mode &CommonModes::number() {
    static const Mode mode(QStringLiteral("number"), QStringLiteral(R"(\b\d+(?:\.\d+)?\b)"));
    return mode;
}

Mode CommonModes::comment(const QString &begin, const std::optional<QString> &end) {
    const QString pattern = end ? begin + QStringLiteral(".*?") + *end : begin + QStringLiteral(".*$");
    return Mode(QStringLiteral("comment"), pattern);
}
