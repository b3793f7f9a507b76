#include "core/AttributedString.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/NotesTextProcessor.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString links(const QString &text, const std::optional<QList<TextRange>> &blocks = std::nullopt) {
    return NotesTextProcessor::convertAppLinks(AttributedString(text), blocks).string();
}

QString tags(const QString &text, const std::optional<QList<TextRange>> &blocks = std::nullopt) {
    return NotesTextProcessor::convertAppTags(AttributedString(text), blocks).string();
}

}

TEST(AppLinksTest, WikiLinksOutsideCode) {
    EXPECT_EQ(links(QStringLiteral("See [[My note]].")),
              QStringLiteral("See [My note](quirnel://find?id=My%20note)."));
    // Spaces just inside the brackets are cut from both title and id. In the id the hyphen and the
    // slash are percent-encoded, while ü stays a letter.
    EXPECT_EQ(links(QStringLiteral("[[ a-b/ü ]]")), QStringLiteral("[a-b/ü](quirnel://find?id=a%2Db%2Fü)"));
    EXPECT_EQ(links(QStringLiteral("`[[x]]` and [[y]]")), QStringLiteral("`[[x]]` and [y](quirnel://find?id=y)"));
    EXPECT_EQ(links(QStringLiteral("no links here")), QStringLiteral("no links here"));

    // Block ranges name the text as handed in, also after an earlier link grew the text.
    const QString text = QStringLiteral("[[a]]\n```\n[[b]]\n```\n[[c]]");
    // The first link and its newline take 6 characters and the fenced block 3+1+5+1+3 = 13, so the
    // block spans 6 to 19.
    const QList<TextRange> blocks{TextRange(6, 13)};
    EXPECT_EQ(links(text, blocks),
              QStringLiteral("[a](quirnel://find?id=a)\n```\n[[b]]\n```\n[c](quirnel://find?id=c)"));

    // A link value that is a URL object, not text, is left alone.
    AttributedString styled(QStringLiteral("[[z]]"));
    styled.addAttribute(AttributedStringKey::link, QUrl(QStringLiteral("quirnel://find?id=z")), TextRange(0, 5));
    EXPECT_EQ(NotesTextProcessor::convertAppLinks(styled, std::nullopt).string(),
              QStringLiteral("[z](quirnel://find?id=z)")) << "marking replaces the link value with text";
}

TEST(AppLinksTest, TagsOutsideCode) {
    EXPECT_EQ(tags(QStringLiteral("#tag and (#two)")),
              QStringLiteral("[#tag](quirnel://open/?tag=tag) and ([#two](quirnel://open/?tag=two))"));
    // A tag may hold a slash, but neither a # inside a word nor digits alone start one.
    EXPECT_EQ(tags(QStringLiteral("#a/b c#no #123")), QStringLiteral("[#a/b](quirnel://open/?tag=a/b) c#no #123"));
    EXPECT_EQ(tags(QStringLiteral("#ünï")), QStringLiteral("[#ünï](quirnel://open/?tag=%C3%BCn%C3%AF)"));
    EXPECT_EQ(tags(QStringLiteral("`#code` #x")), QStringLiteral("`#code` [#x](quirnel://open/?tag=x)"));
    // Directly after ]( the # belongs to a link target, although the bracketed (#two) above is a
    // tag.
    EXPECT_EQ(tags(QStringLiteral("[x](#anchor)")), QStringLiteral("[x](#anchor)"));

    const QString text = QStringLiteral("#a\n```\n#b\n```\n#c");
    EXPECT_EQ(tags(text, QList<TextRange>{TextRange(3, 10)}),
              QStringLiteral("[#a](quirnel://open/?tag=a)\n```\n#b\n```\n[#c](quirnel://open/?tag=c)"));
}
