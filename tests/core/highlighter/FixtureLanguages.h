/*
 * Three tables that tests can copy and alter, each filling in the fields of LanguageDefinition in
 * its constructor. The order of the modes and of the keyword classes is part of the data, because
 * both are applied in the order listed. Tests also address entries by index, so inserting or
 * moving one can change what those tests check.
 */
#pragma once

#include "core/highlighter/CommonModes.h"
#include "core/highlighter/LanguageDefinition.h"

// Small language tables for the engine's tests, shaped like the real ones.

// C-like: comments run before strings, so a comment opener inside a string wins.
struct FixtureCLanguage : LanguageDefinition {
    FixtureCLanguage() {
        name = QStringLiteral("Fixture C");
        aliases = QStringList{QStringLiteral("fxc"), QStringLiteral("FXH")};
        // "true" stands in two classes and is matched once for each, literal first. "@interface"
        // begins with a non-word character, which makes its word boundary unusual.
        keywords = Keywords{
            {QStringLiteral("keyword"), {"if", "else", "return", "int", "@interface"}},
            {QStringLiteral("literal"), {"true", "false"}},
            {QStringLiteral("built_in"), {"printf", "true"}},
        };
        // The plain "//" mode comes before "///", so it claims "/// doc" first; the documentation
        // mode wins only if index 2 is moved to the front.
        contains = {
            Mode(QStringLiteral("comment"), QStringLiteral("//"), QStringLiteral("\n")),
            Mode(QStringLiteral("comment"), QStringLiteral("/\\*"), QStringLiteral("\\*/")),
            Mode(QStringLiteral("comment.doc"), QStringLiteral("///"), QStringLiteral("\n")),
            CommonModes::stringDouble(),
            Mode(QStringLiteral("meta"), QStringLiteral("^\\s*#\\s*\\w+")),
            Mode(QStringLiteral("function"), QStringLiteral("\\b\\w+(?=\\()")),
            CommonModes::number(),
        };
    }
};

// Python-like: a toggling docstring mode, case-sensitive keywords.
struct FixturePythonLanguage : LanguageDefinition {
    FixturePythonLanguage() {
        name = QStringLiteral("Fixture Python");
        aliases = QStringList{QStringLiteral("fxpy")};
        keywords = Keywords{
            {QStringLiteral("keyword"), {"def", "if", "elif", "return"}},
            {QStringLiteral("built_in"), {"print", "len"}},
        };
        // The triple quote precedes the plain string mode, which could otherwise take its first
        // two quotes as an empty literal.
        contains = {
            Mode(QStringLiteral("string"), QStringLiteral("\"\"\""), QStringLiteral("\"\"\"")),
            Mode(QStringLiteral("comment"), QStringLiteral("#"), QStringLiteral("\n")),
            CommonModes::stringDouble(),
            CommonModes::stringSingle(),
            CommonModes::number(),
        };
    }
};

// SQL-like: keywords ignore case, modes do not.
struct FixtureSqlLanguage : LanguageDefinition {
    FixtureSqlLanguage() {
        name = QStringLiteral("Fixture SQL");
        caseInsensitive = true;
        // The class named "empty" has no words and must add no matches.
        keywords = Keywords{{QStringLiteral("keyword"), {"select", "from"}}, {QStringLiteral("empty"), {}}};
        // The flag does not reach modes: "SELECT" is both meta and keyword, while "select" is a
        // keyword only.
        contains = {
            Mode(QStringLiteral("comment"), QStringLiteral("--"), QStringLiteral("\n")),
            Mode(QStringLiteral("meta"), QStringLiteral("SELECT")),
        };
    }
};
