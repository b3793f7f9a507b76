/*
 * Checks which attributes the Markdown styling pass leaves on the characters of a text, and that
 * it keeps to the range it is given. Styled prepares a text and runs the pass over it; the
 * table-driven tests then search for a snippet in the result and read the attributes at its index.
 * The later tests call the pass directly, to restyle a single paragraph, to feed it awkward input
 * and to compare two narrowed searches with a regex search of the full range. Settings are shared
 * by the whole process, so tests that depend on them set them first, and those that switch them
 * off put them back.
 */
#include "core/AttributedString.h"
#include "core/CodeBlockDetector.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/NamedColors.h"
#include "core/NotesTextProcessor.h"
#include "core/UserDefaultsManagement.h"

#include <QFont>
#include <QFontDatabase>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <tuple>
#include <vector>

namespace Key = AttributedStringKey;
using NTP = NotesTextProcessor;

// GoogleTest looks for PrintTo in the namespace of the printed type, which is why this stands
// outside the unnamed namespace below. Without it a failed range comparison would not print as
// location and length, for example "(0, 16)".
void PrintTo(const TextRange &r, std::ostream *os) {
    *os << "(" << r.location << ", " << r.length << ")";
}

namespace {

// Runs the pass once in the constructor and afterwards only reads. The accessors take an index
// into the styled text, normally one that at() returned.
class Styled {
public:
    explicit Styled(const QString &text, bool withBlocks = true) : s(text) {
        loadTasks(s);
        // Blocks are searched for after loadTasks has worked on the text, so that their ranges and
        // the positions at() returns refer to the same string. Without withBlocks the pass gets an
        // explicit empty list, which differs from the nullopt of a caller that passes no blocks.
        const QList<TextRange> blocks = withBlocks ? CodeBlockDetector::shared().findCodeBlocks(s) : QList<TextRange>();
        NTP::highlightMarkdown(s, std::nullopt, blocks);
    }

    // Finds the first occurrence, so a needle must be long enough to single out its place: "* b"
    // picks the closing star in "a *it* b". A needle that is not found marks the test as failed
    // but does not stop it, because the ASSERT macros cannot be used in a function that returns a
    // value; the result is then -1 plus the offset.
    qsizetype at(const QString &needle, qsizetype offset = 0) const {
        const qsizetype index = s.string().indexOf(needle);
        EXPECT_GE(index, 0) << qPrintable(needle);
        return index + offset;
    }
    QFont font(qsizetype i) const { return s.attribute(Key::font, i).value<QFont>(); }
    QColor color(qsizetype i) const { return s.attribute(Key::foregroundColor, i).value<QColor>(); }
    QVariant value(const QString &key, qsizetype i) const { return s.attribute(key, i); }
    // A link may be stored as a QUrl or as a string, and both are reduced to text here so that the
    // checks need not care which. Where there is no link the variant is invalid and the result is
    // empty, which is what the isEmpty() checks rely on.
    QString link(qsizetype i) const {
        const QVariant v = s.attribute(Key::link, i);
        return v.metaType() == QMetaType::fromType<QUrl>() ? v.toUrl().toString() : v.toString();
    }
    // Tells whether a character is marked as syntax that can be concealed, whatever the hide
    // setting says. hidden() reads the separate flag for being concealed right now; with the
    // setting off the first stays true and the second turns false.
    bool concealable(qsizetype i) const { return s.attribute(Key::concealedSyntaxFont, i).isValid(); }
    bool hidden(qsizetype i) const { return s.attribute(Key::concealedSyntaxHidden, i).toBool(); }

    AttributedString s;
};

double baseSize() {
    return NTP::font().pointSizeF();
}

// One row of the table: the text to style and the checks to run on the result. The check gets the
// finished Styled, so it never runs the pass itself.
struct Construct {
    const char *name;
    QString text;
    std::function<void(const Styled &)> check;
};

class StylingPass : public ::testing::TestWithParam<Construct> {
protected:
    // Applies to the TEST_P cases alone. The plain TESTs that share the name StylingPass do not
    // derive from this fixture, so they have to set whatever they depend on themselves.
    void SetUp() override {
        UserDefaultsManagement::setCodeBlockHighlight(true);
        UserDefaultsManagement::setInlineTags(true);
        UserDefaultsManagement::setHideMarkdownSyntax(true);
    }
};

TEST_P(StylingPass, StylesTheConstruct) {
    GetParam().check(Styled(GetParam().text));
}

// The expected colour is spelled out instead of asked from the processor, so a change there shows
// up as a failure. Being at namespace scope, it can be used in the lambdas below without a
// capture.
const QColor syntax(Qt::lightGray);

// The generator at the end turns each row's name into part of the test name, so names must be
// unique within the table and consist of letters, digits and underscores; GoogleTest rejects
// others.
INSTANTIATE_TEST_SUITE_P(
    NotesTextProcessor, StylingPass,
    ::testing::Values(
        Construct{"PlainUrlWithoutItsFullStop", "see https://a.b/c. end",
                  [](const Styled &t) {
                      EXPECT_EQ(t.link(t.at("https")), "https://a.b/c");
                      EXPECT_EQ(t.link(t.at("c.")), "https://a.b/c");
                      // The offset of 1 steps from the "c" to the full stop after it, the first
                      // character that must be outside the link.
                      EXPECT_TRUE(t.link(t.at("c.", 1)).isEmpty());
                      EXPECT_EQ(t.font(t.at("https")), NTP::font());
                      EXPECT_EQ(t.color(0), NTP::fontColor());
                  }},
        Construct{"UrlInParenthesesLinksWithoutThem", "x (https://a.b/c) y",
                  [](const Styled &t) {
                      EXPECT_TRUE(t.link(t.at("(")).isEmpty());
                      EXPECT_EQ(t.link(t.at("https")), "https://a.b/c");
                      EXPECT_TRUE(t.link(t.at(")")).isEmpty());
                  }},
        Construct{"FrontMatter", "---\ntitle: x\n---\nbody",
                  [](const Styled &t) {
                      EXPECT_EQ(t.color(t.at("title")), QColor(Qt::red));
                      EXPECT_EQ(t.color(t.at(":")), QColor(Qt::red));
                      EXPECT_EQ(t.color(t.at(" x")), NTP::fontColor());
                      EXPECT_EQ(t.value(Key::yamlBlock, 5).value<TextRange>(), TextRange(0, 16));
                      // With code highlighting on, the fences are rule lines too.
                      EXPECT_TRUE(t.value(Key::ruleLine, 0).toBool());
                      EXPECT_FALSE(t.value(Key::yamlBlock, t.at("body")).isValid());
                  }},
        Construct{"SetextHeader", "Title\n==\nafter",
                  [](const Styled &t) {
                      EXPECT_TRUE(t.font(0).bold());
                      EXPECT_DOUBLE_EQ(t.font(0).pointSizeF(), 2 * baseSize());
                      EXPECT_EQ(t.color(t.at("==")), syntax);
                      // The underline of a setext header is coloured as syntax but cannot be
                      // concealed, unlike the hashes in the next case.
                      EXPECT_FALSE(t.concealable(t.at("==")));
                      EXPECT_FALSE(t.font(t.at("after")).bold());
                  }},
        Construct{"AtxHeaderOfEachLevel", "# One\n###### Six\n## Two\t##",
                  [](const Styled &t) {
                      EXPECT_DOUBLE_EQ(t.font(t.at("One")).pointSizeF(), 2 * baseSize());
                      EXPECT_DOUBLE_EQ(t.font(t.at("Six")).pointSizeF(), 1.05 * baseSize());
                      EXPECT_DOUBLE_EQ(t.font(t.at("Two")).pointSizeF(), 1.7 * baseSize());
                      EXPECT_TRUE(t.font(t.at("Six")).bold());
                      // The loop runs up to the "S", so it covers seven characters: the six hashes
                      // and the space after them. The space has to go with the hashes, or a hidden
                      // marker would leave the title indented.
                      for (qsizetype i = t.at("######"); i < t.at("Six"); ++i) {
                          EXPECT_TRUE(t.concealable(i)) << i;
                          EXPECT_TRUE(t.hidden(i)) << i;
                          EXPECT_EQ(t.color(i), QColor(Qt::transparent));
                      }
                      EXPECT_FALSE(t.concealable(t.at("Six")));
                      // Closing hashes: the free-spacing pattern keeps only the tab of "[\t ]".
                      EXPECT_TRUE(t.concealable(t.at("\t##")));
                      EXPECT_TRUE(t.concealable(t.at("\t##", 2)));
                  }},
        Construct{"ReferenceListMarkersAndQuotes", "[id]: http://x.y\n- item\n12. item\n> quoted",
                  [](const Styled &t) {
                      EXPECT_EQ(t.color(0), syntax);
                      EXPECT_EQ(t.color(t.at("- ")), syntax);
                      EXPECT_EQ(t.color(t.at("12.")), syntax);
                      EXPECT_EQ(t.color(t.at("12.", 1)), syntax);
                      EXPECT_EQ(t.color(t.at("item")), NTP::fontColor());
                      EXPECT_EQ(t.color(t.at(">")), syntax);
                      EXPECT_EQ(t.color(t.at("quoted")), NTP::quoteColor());
                  }},
        Construct{"InlineLink", "go [text](https://a.b) now",
                  [](const Styled &t) {
                      EXPECT_EQ(t.font(t.at("[")).family(), NTP::codeFont().family());
                      EXPECT_EQ(t.color(t.at("[")), syntax);
                      EXPECT_EQ(t.color(t.at(")")), syntax);
                      // The label and the address both carry the target, so either one can be
                      // clicked, while the text after the closing parenthesis must stay free of
                      // it.
                      EXPECT_EQ(t.link(t.at("text")), "https://a.b");
                      EXPECT_EQ(t.link(t.at("https")), "https://a.b");
                      EXPECT_TRUE(t.link(t.at("now")).isEmpty());
                  }},
        Construct{"InlineLinkInAngleBrackets", "[t](<https://a.b>)",
                  [](const Styled &t) {
                      EXPECT_EQ(t.link(t.at("https")), "https://a.b");
                      EXPECT_EQ(t.link(t.at("t")), "https://a.b");
                      EXPECT_EQ(t.color(t.at("<")), syntax);
                      EXPECT_EQ(t.color(t.at(">")), syntax);
                  }},
        Construct{"WikiLinks", "see [[My Note]] and [[`code`]]",
                  [](const Styled &t) {
                      // The target is the note's title with its space percent-encoded. The link
                      // covers the title and leaves out the brackets, which are grey instead. In
                      // the second pair the backticks make the content code, so it gets neither
                      // the link nor the grey.
                      EXPECT_EQ(t.link(t.at("My")), "quirnel://find?id=My%20Note");
                      EXPECT_TRUE(t.link(t.at("[[")).isEmpty());
                      EXPECT_EQ(t.color(t.at("[[")), QColor(Qt::gray));
                      EXPECT_EQ(t.color(t.at("]]")), QColor(Qt::gray));
                      EXPECT_TRUE(t.link(t.at("`code")).isEmpty());
                      EXPECT_NE(t.color(t.at("[[`")), QColor(Qt::gray));
                  }},
        Construct{"ItalicAndBold", "a *it* b **bo** c",
                  [](const Styled &t) {
                      EXPECT_TRUE(t.font(t.at("it")).italic());
                      EXPECT_FALSE(t.font(t.at("it")).bold());
                      EXPECT_TRUE(t.font(t.at("bo")).bold());
                      EXPECT_FALSE(t.font(t.at("bo")).italic());
                      EXPECT_TRUE(t.concealable(t.at("*it")));
                      EXPECT_TRUE(t.concealable(t.at("* b")));
                      EXPECT_FALSE(t.concealable(t.at("it")));
                      EXPECT_TRUE(t.concealable(t.at("**bo")));
                      EXPECT_TRUE(t.concealable(t.at("**bo", 1)));
                      EXPECT_FALSE(t.font(t.at(" c")).bold());
                  }},
        Construct{"EmphasisThatIsNot", "**a__b** and **_** and `*no*`",
                  [](const Styled &t) {
                      // Three ways to fail: a double underscore between the double stars, a lone
                      // marker character as the whole content, and stars inside a code span. In
                      // the first the stars must not become concealable either, or they would
                      // vanish from text that is not bold.
                      EXPECT_FALSE(t.font(t.at("a__b")).bold());
                      EXPECT_FALSE(t.concealable(t.at("**a")));
                      EXPECT_FALSE(t.font(t.at("_**")).bold());
                      EXPECT_FALSE(t.font(t.at("no")).italic());
                  }},
        Construct{"StrikeThrough", "a ~~gone~~ b",
                  [](const Styled &t) {
                      EXPECT_EQ(t.value(Key::strikethrough, t.at("gone")).toInt(), 1);
                      EXPECT_FALSE(t.value(Key::strikethrough, t.at("~~")).isValid());
                      EXPECT_TRUE(t.concealable(t.at("~~")));
                      EXPECT_TRUE(t.concealable(t.at("~~ b")));
                  }},
        Construct{"EmailAddress", "mail a@b.co now",
                  [](const Styled &t) { EXPECT_EQ(t.link(t.at("a@b")), "mailto:a@b.co"); }},
        Construct{"Tags", "#tag here #1234 #abcdef #abcd",
                  [](const Styled &t) {
                      EXPECT_EQ(t.link(0), "quirnel://open/?tag=tag");
                      EXPECT_EQ(t.value(Key::tag, 1).toString(), "tag");
                      // A run of digits is no tag, and neither are six hex digits, which could be
                      // a colour. Four letters from the same range, as in "#abcd", do make a tag.
                      // The last check searches from the end because the first "abcd" in the text
                      // belongs to "#abcdef".
                      EXPECT_FALSE(t.value(Key::tag, t.at("1234")).isValid());
                      EXPECT_FALSE(t.value(Key::tag, t.at("abcdef")).isValid());
                      EXPECT_EQ(t.value(Key::tag, t.s.string().lastIndexOf("abcd")).toString(), "abcd");
                  }},
        Construct{"TagsInCode", "    #indented\n\t#tabbed\n`#span`\n```\n#block\n```\n",
                  [](const Styled &t) {
                      // The four names stand for the four kinds of code: indented by four spaces,
                      // indented by a tab, a span in backticks and a fenced block.
                      for (const char *name : {"indented", "tabbed", "span", "block"})
                          EXPECT_FALSE(t.value(Key::tag, t.at(name)).isValid()) << name;
                  }},
        Construct{"EmphasisInACodeBlock", "```\n*x* **y**\n```\n",
                  [](const Styled &t) {
                      EXPECT_FALSE(t.font(t.at("x")).italic());
                      EXPECT_FALSE(t.font(t.at("y")).bold());
                  }},
        Construct{"Tasks", "- [x] done\n- [ ] open\n",
                  [](const Styled &t) {
                      EXPECT_EQ(t.value(Key::strikethrough, t.at("done")).toInt(), 1);
                      // toInt() gives 0 for an absent attribute too, so an open task may have
                      // either no strikethrough or one of 0.
                      EXPECT_EQ(t.value(Key::strikethrough, t.at("open")).toInt(), 0);
                  }},
        Construct{"CodeSpan", "a `code` b",
                  [](const Styled &t) {
                      EXPECT_EQ(t.font(t.at("code")).family(), NTP::codeFont().family());
                      EXPECT_EQ(t.value(Key::backgroundColor, t.at("code")).value<QColor>(), NTP::codeSpanBackground());
                      // The background belongs to the code between the backticks, not to the
                      // backticks, which are syntax and can be concealed.
                      EXPECT_FALSE(t.value(Key::backgroundColor, t.at("`")).isValid());
                      EXPECT_TRUE(t.concealable(t.at("`")));
                      EXPECT_TRUE(t.concealable(t.at("` b")));
                      EXPECT_FALSE(t.concealable(t.at("code")));
                  }}),
    [](const ::testing::TestParamInfo<Construct> &info) { return std::string(info.param.name); });

// Switches off tags and code highlighting and expects the rules that depend on them to leave no
// trace. In the text, index 1 is in the tag, 6 is the "c" of the code span, 22 is the value after
// "password: " and 25 is in the middle of the dashes. Both settings are turned on again at the end
// for the tests that run later in the process.
TEST(StylingPass, SettingsTurnRulesOff) {
    UserDefaultsManagement::setInlineTags(false);
    UserDefaultsManagement::setCodeBlockHighlight(false);
    AttributedString text(QStringLiteral("#tag `code` password: x\n---"));
    // A background set beforehand must outlast the pass: with code highlighting off it has no
    // business with backgrounds and may not clear them.
    text.addAttribute(Key::backgroundColor, QColor(Qt::yellow), TextRange(0, 4));
    NTP::highlightMarkdown(text);
    EXPECT_FALSE(text.attribute(Key::tag, 1).isValid());
    EXPECT_FALSE(text.attribute(Key::backgroundColor, 6).isValid());
    EXPECT_EQ(text.attribute(Key::backgroundColor, 0).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(text.attribute(Key::font, 6).value<QFont>(), NTP::font());
    EXPECT_FALSE(text.attribute(Key::accountValue, 22).isValid());
    EXPECT_FALSE(text.attribute(Key::ruleLine, 25).isValid());
    UserDefaultsManagement::setInlineTags(true);
    UserDefaultsManagement::setCodeBlockHighlight(true);
}

TEST(StylingPass, CaretParagraphShowsItsSyntax) {
    UserDefaultsManagement::setHideMarkdownSyntax(true);
    AttributedString text(QStringLiteral("# One\n# Two\n"));
    // The last argument names the paragraph whose syntax stays visible. Position 7 is in the
    // second line, which starts at 6, so the hash at 0 is hidden while the one at 6 is shown in
    // the syntax colour.
    NTP::highlightMarkdown(text, std::nullopt, std::nullopt, text.paragraphRange(TextRange(7, 0)));
    EXPECT_TRUE(text.attribute(Key::concealedSyntaxHidden, 0).toBool());
    EXPECT_FALSE(text.attribute(Key::concealedSyntaxHidden, 6).toBool());
    EXPECT_EQ(text.attribute(Key::foregroundColor, 6).value<QColor>(), NTP::syntaxColor());

    UserDefaultsManagement::setHideMarkdownSyntax(false);
    // Runs over the text styled above, where the hash at 0 is still flagged as hidden. The pass
    // therefore has to remove the old flag, not merely refrain from setting it.
    NTP::highlightMarkdown(text);
    EXPECT_FALSE(text.attribute(Key::concealedSyntaxHidden, 0).toBool());
    EXPECT_TRUE(text.attribute(Key::concealedSyntaxFont, 0).isValid());
    UserDefaultsManagement::setHideMarkdownSyntax(true);
}

TEST(StylingPass, LinksOfAttachmentsSurviveARestyle) {
    // The object replacement character at index 2 stands for the attachment. Its link was not made
    // by the pass and must be kept, whereas the one on plain text at index 0 is taken for a
    // leftover and removed. The address starts at 6 and gets a fresh link, stored as a QUrl.
    AttributedString text(QStringLiteral("a \uFFFC b https://x.y"));
    text.addAttribute(Key::attachment, QVariant::fromValue(std::make_shared<int>(1)), TextRange(2, 1));
    text.addAttribute(Key::link, QStringLiteral("file:///image.png"), TextRange(2, 1));
    text.addAttribute(Key::link, QStringLiteral("stale"), TextRange(0, 1));
    NTP::highlightMarkdown(text);
    EXPECT_EQ(text.attribute(Key::link, 2).toString(), "file:///image.png");
    EXPECT_FALSE(text.attribute(Key::link, 0).isValid());
    EXPECT_EQ(text.attribute(Key::link, 6).toUrl(), QUrl("https://x.y"));
}

// --- Account and rule lines ---

struct AccountCase {
    const char *name;
    QString text;
    QString value;        // the expected value text, or empty for none
    // Whether the value has to be marked as secret, as for a password or token; user names and
    // e-mail addresses are not. Rows without a value can leave it out, since the test returns
    // before reading it.
    bool secret = false;
};

class AccountLines : public ::testing::TestWithParam<AccountCase> {};

TEST_P(AccountLines, MarkValues) {
    UserDefaultsManagement::setCodeBlockHighlight(true);
    const AccountCase &c = GetParam();
    Styled t(c.text);
    const QString &text = t.s.string();
    if (c.value.isEmpty()) {
        // No position may carry a value, so the whole text is scanned instead of one likely spot.
        for (qsizetype i = 0; i < text.size(); ++i)
            EXPECT_FALSE(t.value(Key::accountValue, i).isValid()) << i;
        return;
    }
    const qsizetype start = text.lastIndexOf(c.value);
    const qsizetype last = start + c.value.size() - 1;
    EXPECT_EQ(t.value(Key::accountValue, start).toString(), c.value);
    EXPECT_EQ(t.value(Key::accountValue, last).toString(), c.value);
    EXPECT_FALSE(t.value(Key::accountValue, start - 1).isValid());
    // The characters on both sides must be free, so the spaces around "abc" in "token:\n  abc  \n"
    // are not part of the value. When the value ends the text, as "hunter2" does, last + 1 equals
    // the length, so this also asks for an attribute one past the end and expects none.
    EXPECT_FALSE(t.value(Key::accountValue, last + 1).isValid());
    EXPECT_EQ(t.value(Key::accountSecret, start).toBool(), c.secret);
    EXPECT_EQ(t.font(start).family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    // The room for the account button is made by widening the gap after the last character.
    // Kerning on an earlier character would pull the value itself apart, hence the check that
    // follows.
    EXPECT_DOUBLE_EQ(t.value(Key::kern, last).toDouble(), NTP::accountButtonSpace(baseSize()));
    EXPECT_FALSE(t.value(Key::kern, last - 1).isValid());
}

INSTANTIATE_TEST_SUITE_P(
    NotesTextProcessor, AccountLines,
    ::testing::Values(AccountCase{"Password", "password: hunter2", "hunter2", true},
                      AccountCase{"FullWidthColon", QStringLiteral("密码：abc123"), "abc123", true},
                      AccountCase{"UserBeforeAPassword", "user: bob  password: x1", "bob", false},
                      AccountCase{"PasswordAfterAUser", "user: bob  password: x1", "x1", true},
                      AccountCase{"ValueOnTheNextLine", "token:\n  abc  \n", "abc", true},
                      AccountCase{"BulletedLabel", "- e-mail: a@b.c", "a@b.c", false},
                      AccountCase{"NotALabel", "paragraph: text", ""},
                      AccountCase{"InsideACodeBlock", "```\npassword: x\n```\n", ""}),
    [](const ::testing::TestParamInfo<AccountCase> &info) { return std::string(info.param.name); });

TEST(AccountLines, LabelsAndRuleLines) {
    UserDefaultsManagement::setCodeBlockHighlight(true);
    Styled t(QStringLiteral("pwd: x\n---\n * * *\n===\n--\n```\n---\n```\n"));
    EXPECT_NE(t.color(0), NTP::fontColor());
    EXPECT_EQ(t.color(t.at("x")), NTP::fontColor());
    for (const char *rule : {"---", " * * *", "==="}) {
        EXPECT_TRUE(t.value(Key::ruleLine, t.at(rule)).toBool()) << rule;
        EXPECT_EQ(t.color(t.at(rule)), QColor(Qt::transparent)) << rule;
    }
    // Two dashes are too few for a rule. The needle includes both line breaks so that it cannot
    // match within "---", and the offset of 1 skips the first of them. The next check takes the
    // last "---", the one inside the fenced block.
    EXPECT_FALSE(t.value(Key::ruleLine, t.at("\n--\n", 1)).isValid());
    EXPECT_FALSE(t.value(Key::ruleLine, t.s.string().lastIndexOf("---")).isValid());
}

// --- Restyling a paragraph ---

// Constructs of one paragraph each: a setext header, and the lines and blank lines a quote runs
// on to, belong to more than the paragraph of an edit.
const QString mixedNote = QStringLiteral(
    "# Heading *with* emphasis\n"
    "Text with #tag, [a link](https://x.y/z), **bold** and `code`.\n"
    "- [x] done task\n"
    "- [ ] open task with [[Wiki Link]]\n"
    "password: secret1\n"
    "user:\n"
    "  bob\n"
    "```python\n"
    "def f(x):\n"
    "    return x * 2  # *not italic*\n"
    "```\n"
    "mail me@host.org or see https://a.b.\n"
    "***\n"
    "> quote with ~~strike~~\n");

// Attributes the pass owns, scattered where they do not belong (links only off attachments,
// whose links are theirs).
void soil(AttributedString &text, TextRange range) {
    QFont odd = NTP::font();
    odd.setBold(true);
    odd.setPointSize(31);
    text.addAttribute(Key::font, odd, range);
    // Goes character by character because attachments have to be left out; the other attributes
    // can be laid over the range in one call.
    for (qsizetype i = range.location; i < range.upperBound(); ++i) {
        if (text.string().at(i) != QChar::ObjectReplacementCharacter)
            text.addAttribute(Key::link, QStringLiteral("stale"), TextRange(i, 1));
    }
    text.addAttribute(Key::kern, 9.0, range);
    text.addAttribute(Key::strikethrough, 1, range);
    text.addAttribute(Key::tag, QStringLiteral("old"), range);
    text.addAttribute(Key::concealedSyntaxHidden, true, range);
    text.addAttribute(Key::accountSecret, true, range);
    text.addAttribute(Key::foregroundColor, QColor(Qt::green), range);
}

TEST(StylingPass, RestylingAParagraphMatchesTheWholeText) {
    UserDefaultsManagement::setCodeBlockHighlight(true);
    AttributedString whole(mixedNote);
    loadTasks(whole);
    const QList<TextRange> blocks = CodeBlockDetector::shared().findCodeBlocks(whole);
    NTP::highlightMarkdown(whole, std::nullopt, blocks);

    // Takes a fresh copy of the styled text for each paragraph, spoils that paragraph and restyles
    // it alone. The comparison covers the whole text, so it catches leftovers inside the paragraph
    // as well as changes outside it. The loop advances because a paragraph's range includes its
    // line break: the first is 26 characters long, so the next starts at 26.
    for (qsizetype start = 0; start < whole.length();) {
        const TextRange paragraph = whole.paragraphRange(TextRange(start, 0));
        AttributedString restyled = whole;
        soil(restyled, paragraph);
        // The blocks come from the whole text. A line such as "def f(x):" does not show by itself
        // that it lies between fences.
        NTP::highlightMarkdown(restyled, paragraph, blocks);
        EXPECT_TRUE(restyled == whole) << "paragraph at " << start;
        start = paragraph.upperBound();
    }
}

TEST(StylingPass, NothingOutsideTheRangeChanges) {
    AttributedString text(mixedNote);
    loadTasks(text);
    NTP::highlightMarkdown(text);
    const TextRange paragraph = text.paragraphRange(TextRange(text.string().indexOf("password"), 0));
    AttributedString before = text;
    // The text is spoiled everywhere before one paragraph is restyled, and the expected text is
    // spoiled in the same way. A pass that cleaned or styled anything beyond its range would
    // remove some of those false attributes, which would go unnoticed on a correctly styled text.
    soil(text, TextRange(0, text.length()));
    AttributedString expected = before;
    soil(expected, TextRange(0, text.length()));
    NTP::highlightMarkdown(text, paragraph);
    for (qsizetype i = 0; i < text.length(); ++i) {
        if (paragraph.contains(i))
            continue;
        ASSERT_EQ(text.attributes(i), expected.attributes(i)) << i;
    }
}

// --- Input that could hang or break the pass ---

TEST(StylingPass, HostileInputIsStyledAndStaysInItsRange) {
    // Long runs of openers without a matching closer are where a backtracking regex can take far
    // too long. There is no time limit here, so a pass that hangs shows as a test that does not
    // end.
    const QString line(200000, u'a');
    const QString stars = QString(5000, u'*') + QStringLiteral(" x ") + QString(5000, u'_');
    const QString brackets = QString(5000, u'[') + QStringLiteral("](") + QString(3000, u'(');
    // Each surrogate here lacks its partner, so the string is not valid UTF-16, and each sits
    // beside a marker the rules look for.
    const QString surrogates = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("*b*") + QChar(0xDC00) +
                               QStringLiteral(" #t") + QChar(0xD83D) + QStringLiteral(" [[x") + QChar(0xDFFF) +
                               QStringLiteral("]]");
    // QStringLiteral takes its length from the literal, so the embedded null characters are kept
    // and do not end the string.
    const QString nul = QStringLiteral("a\0b **c\0** #t\0g `x\0`");
    for (const QString &hostile : {line, stars, brackets, surrogates, nul}) {
        const QString text = QStringLiteral("before\n") + hostile + QStringLiteral("\nafter *x*\n");
        AttributedString styled(text);
        NTP::highlight(styled);
        EXPECT_EQ(styled.string(), text);
        // The line after the awkward one must still be styled, which shows that the pass got
        // through the whole text.
        EXPECT_TRUE(styled.attribute(Key::font, text.indexOf("x*")).value<QFont>().italic());

        AttributedString part(text);
        // "before\n" takes 0 to 6, so the range starts at 7 and covers the awkward text and its
        // line break. Neither the first character nor the star near the end may receive a font.
        const TextRange middle(7, hostile.size() + 1);
        NTP::highlightMarkdown(part, middle);
        EXPECT_FALSE(part.attribute(Key::font, 0).isValid());
        EXPECT_FALSE(part.attribute(Key::font, text.size() - 2).isValid());
        EXPECT_TRUE(part.attribute(Key::font, 7).isValid());
    }
}

} // namespace

namespace {

// The emphasis rules search only the lines that hold a marker; over random texts that finds the
// emphasised text and markers a search of the whole range finds.
TEST(StylingPass, EmphasisFoundLineByLineAsInTheWholeRange) {
    // The fixed seed repeats the same texts on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(106);
    const QStringList snippets = {"*", "**", "_", "__", "a", "bc", " ", "\n", "\r\n", "\n\n", QStringLiteral("\u2028"),
                                "(", "[", "`", "# ", "\t"};
    using Found = std::vector<std::pair<TextRange, TextRange>>;
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int count = std::uniform_int_distribution<int>(1, 60)(rng);
        for (int i = 0; i < count; ++i)
            text += snippets.at(std::uniform_int_distribution<int>(0, int(snippets.size()) - 1)(rng));
        const qsizetype start = std::uniform_int_distribution<qsizetype>(0, text.size())(rng);
        // The length is drawn from what remains after the start, so the range stays inside the
        // text. It may be empty, and it may begin in the middle of a line, a marker or a "\r\n"
        // pair.
        const TextRange range(start, std::uniform_int_distribution<qsizetype>(0, text.size() - start)(rng));
        for (const auto &[regex, marker, other] :
             {std::tuple(&NTP::strictItalicRegex(), u"*", u"_"), std::tuple(&NTP::strictBoldRegex(), u"**", u"__")}) {
            Found whole;
            regex->matches(text, range, [&](const RegexMatch &m) { whole.emplace_back(m.range(2), m.range(3)); });
            Found byLines;
            // Results are appended stretch by stretch and compared in order. The stretches must
            // therefore come in ascending order without overlapping, and emphasis that runs over a
            // line break has to lie within one stretch, or a match would be doubled, misplaced or
            // lost.
            for (const TextRange &stretch : NTP::stretchesOfLinesHolding(text, range, marker, other))
                regex->matches(text, stretch, [&](const RegexMatch &m) { byLines.emplace_back(m.range(2), m.range(3)); });
            ASSERT_EQ(byLines, whole) << qPrintable(text.toHtmlEscaped()) << " range " << range.location << "+"
                                      << range.length;
        }
    }
}

// The e-mail rule searches only the stretches without white space around each "@": over
// addresses, near misses and random texts that finds what a search of the whole range finds.
TEST(StylingPass, EmailAddressesFoundByWordsAsInTheWholeRange) {
    const QStringList cases = {
        "mail a@b.co now", "mailto:a.b-c@d-e.f.org, then", "(x@y.io)", "two a@b.cc c@d.ee words", "a@b.c@d.ef",
        "@start.com and end@", "no at sign here", "a@b", "A@B.COM upper", "x@y.Com", "über@straße.de", "\u00e9t\u00e9@a.fr",
        "tab\ta@b.cd\tend", "line\na@b.cd\nnext", "nbsp\u00a0a@b.cd\u2003em", "a@b.cd.", "a@@b.cd", "-.@-.a.b",
        "mailto:@b.cd", "mailto:mailto:a@b.cd", "[a@b.cd](mailto:a@b.cd)", "`a@b.cd`", "a@b.cd\u2028e@f.gh",
        "\U0001F600a@b.cd\U0001F600", "a_b@c_d.ef", "1@2.3a", "@",
    };
    std::mt19937 rng(78);
    const QStringList snippets = {"@", "a", "b.", ".c", "-", "_", " ", "\n", "\t", "mailto:", "\u00e9", "Z", "9",
                                "\u00a0", ":", "\U0001F600"};
    QStringList texts = cases;
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int count = std::uniform_int_distribution<int>(1, 40)(rng);
        for (int i = 0; i < count; ++i)
            text += snippets.at(std::uniform_int_distribution<int>(0, int(snippets.size()) - 1)(rng));
        texts.append(text);
    }
    for (const QString &text : std::as_const(texts)) {
        for (const TextRange range : {TextRange(0, text.size()), TextRange(1, std::max<qsizetype>(0, text.size() - 2))}) {
            std::vector<TextRange> whole;
            NTP::autolinkEmailRegex().matches(text, range, [&](const RegexMatch &m) { whole.push_back(m.range()); });
            std::vector<TextRange> byWords;
            // Words must be clipped to the range as well as split at white space, including the
            // no-break space and U+2028. Otherwise the trimmed range would yield addresses that
            // the full search cannot see.
            for (const TextRange &word : NTP::wordsHolding(text, range, u'@'))
                NTP::autolinkEmailRegex().matches(text, word, [&](const RegexMatch &m) { byWords.push_back(m.range()); });
            ASSERT_EQ(byWords, whole) << qPrintable(text.toHtmlEscaped()) << " range " << range.location << "+" << range.length;
        }
    }
}

} // namespace
