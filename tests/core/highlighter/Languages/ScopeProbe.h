#pragma once

#include "core/Extensions/AttributedStringKey.h"
#include "core/highlighter/AttributedStringRenderer.h"
#include "core/highlighter/CodeHighlighter.h"
#include "core/highlighter/HighlightStyle.h"
#include "core/highlighter/LanguageDefinition.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// Shows which scope colours each character of a code text under a table, by giving every
// scope a colour of its own and reading the colours back from the rendered text.

struct ScopeExpectation {
    // Text to find, searched from the end of the previous expectation's text on. When it
    // holds « and », only the part between them is checked.
    QString fragment;
    // The scope that must show over every character of the checked part; empty for text that
    // no match colours.
    QString scope;
};

struct ScopeCase {
    QString code; // set between line feeds, as the code of a fenced block is
    QList<ScopeExpectation> expectations;
};

namespace ScopeProbe {
inline const QStringList &knownScopes() {
    static const QStringList scopes = {"comment", "comment.doc", "string", "number", "keyword", "literal",
                                       "built_in", "type", "meta", "class", "function", "variable",
                                       "operator", "attribute", "subst"};
    return scopes;
}

inline QColor colorOf(int index) { return QColor::fromRgb(10 + index, 20 + index, 30 + index); }

inline HighlightStyle probeStyle() {
    HighlightStyle style;
    for (int i = 0; i < knownScopes().size(); ++i)
        style.styles.insert(knownScopes().at(i), HighlightStyle::TextStyle(colorOf(i)));
    return style;
}

// The scope showing at each position of text; empty where no match applies.
inline QStringList scopesAt(const LanguageDefinition &table, const QString &text) {
    static const HighlightStyle style = probeStyle();
    const CodeHighlighter highlighter{CodeHighlighter::Options(style)};
    const AttributedStringRenderer renderer(style);
    const AttributedString rendered = renderer.render(text, highlighter.processLanguage(table, text));
    QStringList scopes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QColor color = rendered.attribute(AttributedStringKey::foregroundColor, i).value<QColor>();
        QString scope;
        for (int k = 0; k < knownScopes().size(); ++k)
            if (colorOf(k) == color)
                scope = knownScopes().at(k);
        scopes.append(scope);
    }
    return scopes;
}

inline QString describe(const QStringList &scopes, qsizetype from, qsizetype to) {
    QStringList runs;
    for (qsizetype i = from; i < to; ++i)
        runs.append(scopes.at(i).isEmpty() ? QStringLiteral("-") : scopes.at(i));
    return runs.join(u' ');
}

inline void expectScopes(const LanguageDefinition &table, const QList<ScopeCase> &cases) {
    for (const ScopeCase &testCase : cases) {
        const QString text = u'\n' + testCase.code + u'\n';
        const QStringList scopes = scopesAt(table, text);
        qsizetype searchFrom = 0;
        for (const ScopeExpectation &expected : testCase.expectations) {
            QString plain = expected.fragment;
            qsizetype open = plain.indexOf(u'«');
            plain.remove(u'«');
            qsizetype close = plain.indexOf(u'»');
            plain.remove(u'»');
            if (open < 0) {
                open = 0;
                close = plain.size();
            }
            const qsizetype at = text.indexOf(plain, searchFrom);
            if (at < 0) {
                ADD_FAILURE() << "no \"" << plain.toStdString() << "\" in: " << testCase.code.toStdString();
                break;
            }
            searchFrom = at + plain.size();
            const qsizetype from = at + open;
            const qsizetype to = at + close;
            bool same = true;
            for (qsizetype i = from; i < to; ++i)
                same = same && scopes.at(i) == expected.scope;
            EXPECT_TRUE(same) << "in: " << testCase.code.toStdString() << "\n  \""
                              << text.mid(from, to - from).toStdString() << "\" should be "
                              << (expected.scope.isEmpty() ? "uncoloured" : expected.scope.toStdString())
                              << ", is: " << describe(scopes, from, to).toStdString();
        }
    }
}
}
