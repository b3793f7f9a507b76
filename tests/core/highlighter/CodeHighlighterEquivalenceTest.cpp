// The engine against the rules as first built: one regex search at a time, keywords one word
// at a time, matches applied one by one, and edits widened by searching the whole code. Every
// table, on its sample lines and on random texts and edits, must give the same matches, the
// same attributes and the same widened ranges.
#include "core/Extensions/AttributedStringKey.h"
#include "core/RegularExpression.h"
#include "core/highlighter/AsciiWordRule.h"
#include "core/highlighter/CodeHighlighter.h"
#include "core/highlighter/PatternReach.h"
#include "core/highlighter/PatternSyntax.h"
#include "core/highlighter/UnitPairs.h"
#include "tests/core/highlighter/FixtureLanguages.h"
#include "tests/core/highlighter/LanguageSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

namespace Oracle {

// Ranges are half-open, so two that merely touch do not overlap: 0 to 3 and 3 to 5 share no unit.
// An empty range overlaps nothing, even when it lies inside another, hence the two length tests.
bool overlapsAny(TextRange range, const QList<TextRange> &ranges) {
    return std::any_of(ranges.cbegin(), ranges.cend(), [&](const TextRange &other) {
        return range.length > 0 && other.length > 0 && range.location < other.upperBound() &&
               other.location < range.upperBound();
    });
}

// Matches with these scopes close their text to later modes and to keywords. The comparison is
// with whole names, so "comment.doc" needs its own entry. A "meta" match, for one, is absent here
// and leaves its text open to later rules.
bool isProtecting(const QString &scope) {
    return scope == u"comment" || scope == u"string" || scope == u"comment.doc" || scope == u"subst";
}

// Walks the text once, left to right: find an opener, find its closing after it, and go on from
// the end of the match. Matches of one mode therefore come in text order and do not overlap one
// another. An absent begin expression gives an empty list.
QList<Match> processMode(const Mode &mode, const QString &text, const QList<TextRange> &protectedRanges) {
    QList<Match> result;
    qsizetype pos = 0;
    const qsizetype hi = text.size();
    if (!mode.beginRegex())
        return result;
    // A comment that ends at a line feed leaves the line feed out of its match. With begin "#" and
    // end "\n", the text "#a\nb" gives 0 to 2, not 0 to 3. The test is against a real line feed
    // character, so an end written as a backslash and an n does not count.
    const bool endsBeforeLineFeed = mode.scope == u"comment" && mode.end == u"\n";
    while (pos < hi) {
        const auto found = mode.beginRegex()->firstMatch(text, TextRange(pos, hi - pos));
        if (!found)
            break;
        const qsizetype s = found->range().location;
        const qsizetype e = found->range().upperBound();
        // Just the opener's start is tested here. An opener that starts before a protected range
        // but runs into it passes this test, and the caller's overlap check drops it.
        const auto inside = std::find_if(protectedRanges.cbegin(), protectedRanges.cend(),
                                         [&](const TextRange &range) { return range.location <= s && s < range.upperBound(); });
        if (inside != protectedRanges.cend()) {
            // The search goes on from the end of the protected range, not one unit further, so
            // openers inside it are passed over in one step. The range holds s, so its end lies
            // beyond s and the loop moves forward.
            pos = inside->upperBound();
            continue;
        }
        // An empty match has to be stepped over by hand, or the same search would repeat for good.
        // The step is one whole character: two units when a surrogate pair starts at s. At the end
        // of the text pos becomes hi + 1, so the bounds test fails before any unit is read.
        if (e == s) {
            pos = s + 1;
            if (pos < hi && text.at(s).isHighSurrogate() && text.at(pos).isLowSurrogate())
                ++pos;
            continue;
        }
        // The default is the end of the opener. A mode without an end expression, or an opener
        // whose closing is not found, thus matches the opener alone and does not run on to the end
        // of the text.
        qsizetype matchEnd = e;
        if (mode.endRegex()) {
            if (const auto closing = mode.endRegex()->firstMatch(text, TextRange(e, hi - e)))
                matchEnd = endsBeforeLineFeed ? closing->range().location : closing->range().upperBound();
        }
        // A mode without a scope still uses up its text: pos moves past the construct, but no
        // match is reported.
        if (mode.scope)
            result.append(Match(TextRange(s, matchEnd - s), *mode.scope, text));
        pos = matchEnd;
    }
    return result;
}

// Runs the modes in table order, then the keywords. Earlier modes win, because what they protect
// is closed to those that follow. The order of the result is part of what the tests compare: mode
// by mode, then keyword class by class and word by word.
QList<Match> processLanguage(const LanguageDefinition &language, const QString &text) {
    QList<Match> result;
    QList<TextRange> protectedRanges;
    for (const Mode &mode : language.contains) {
        for (const Match &match : processMode(mode, text, protectedRanges)) {
            // A match that reaches into a protected range is dropped whole, not cut short. With a
            // string at 5 to 9, a later mode's match at 2 to 7 goes, and its text before 5 stays
            // open to other rules.
            if (overlapsAny(match.range, protectedRanges))
                continue;
            result.append(match);
            if (isProtecting(match.scope))
                protectedRanges.append(match.range);
        }
    }
    if (!language.keywords || text.isEmpty())
        return result;
    for (const KeywordClass &keywordClass : *language.keywords) {
        for (const QString &word : keywordClass.words) {
            // The word is escaped, so symbols in it stand for themselves, and it must have a word
            // boundary on both sides. A word whose expression turns out not to be valid is passed
            // over silently.
            const RegularExpression expression(
                QStringLiteral("\\b") + RegularExpression::escapedPattern(word) + QStringLiteral("\\b"),
                language.caseInsensitive ? RegularExpression::Options(RegularExpression::Option::caseInsensitive)
                                         : RegularExpression::Options(),
                RegularExpression::ErrorReporting::silent);
            if (!expression.isValid())
                continue;
            for (const RegexMatch &match : expression.matches(text, TextRange(0, text.size()))) {
                // Keyword matches are checked against the protected ranges but do not add to them,
                // so two words of a table may both match over the same text.
                if (!match.range().isEmpty() && !overlapsAny(match.range(), protectedRanges))
                    result.append(Match(match.range(), keywordClass.name, text));
            }
        }
    }
    return result;
}

// Widens an edit to the constructs it touches, looking at the whole code for each mode with both a
// begin and an end. The answer is the union over the modes, clipped to the code. No value means
// that the edited range can be used as it is.
std::optional<TextRange> expand(const QString &string, TextRange edited, TextRange code, const LanguageDefinition *language) {
    if (!language)
        return std::nullopt;
    const qsizetype es = edited.location, ee = edited.upperBound();
    const qsizetype cs = code.location, ce = code.upperBound();
    qsizetype start = es, end = ee;
    // Set for a mode that has both patterns, even if one of its expressions cannot be used.
    // Without such a mode the answer is no value, even for an edit reaching past the code, which
    // the clipping below would otherwise turn into a shorter range.
    bool anyMode = false;
    for (const Mode &mode : language->contains) {
        if (!mode.begin || !mode.end)
            continue;
        anyMode = true;
        if (!mode.beginRegex() || !mode.endRegex())
            continue;
        const QList<RegexMatch> openers = mode.beginRegex()->matches(string, code);
        // Equal delimiters cannot be told apart, so they are paired by counting from the start of
        // the code. With quotes at 2, 6 and 10, an edit at 5 lies in an open pair and widens to 2
        // to 7. An edit at 8 finds the first pair closed and the next quote after it, so nothing
        // is added.
        if (*mode.begin == *mode.end) {
            std::optional<TextRange> open;
            for (const RegexMatch &match : openers) {
                if (match.range().location >= es) {
                    // The first delimiter at or after the edit closes the pair if one is open. If
                    // the delimiters run out first, the open one has no partner and the range
                    // stays as it was.
                    if (open) {
                        start = std::min(start, open->location);
                        end = std::max(end, match.range().upperBound());
                    }
                    break;
                }
                open = open ? std::nullopt : std::optional<TextRange>(match.range());
            }
            continue;
        }
        // Goes from the last opener back to the first, so the nearest construct around the edit's
        // start wins and outer ones are not looked at. With an opener at 3 to 5 and its closing at
        // 20 to 22, an edit at 10 to 12 becomes 3 to 22.
        for (auto it = openers.crbegin(); it != openers.crend(); ++it) {
            const TextRange opener = it->range();
            if (opener.location > ee || opener.upperBound() >= ce)
                continue;
            const auto found = mode.endRegex()->firstMatch(string, TextRange(opener.upperBound(), ce - opener.upperBound()));
            // Only the edit's start must lie in the construct, and touching the end of the closing
            // counts as inside. An opener whose closing comes before the edit is passed over, and
            // the walk goes on to an earlier one.
            if (found && opener.location <= es && es <= found->range().upperBound()) {
                start = std::min(start, opener.location);
                end = std::max(end, found->range().upperBound());
                break;
            }
        }
    }
    if (!anyMode)
        return std::nullopt;
    start = std::max(start, cs);
    end = std::min(end, ce);
    // An edit wholly outside the code is empty or reversed after clipping and gives no value. One
    // partly outside gives the clipped range: code 10 to 50 and an edit at 45 to 60 give 45 to 50,
    // once the table has a mode with both patterns.
    if (start >= end || (start == es && end == ee))
        return std::nullopt;
    return TextRange(start, end - start);
}

// Styles one fenced block: choose the target range, reset its attributes, lay the matches over it,
// then style the fences. Without an edited range, or with one that starts at the block's start,
// the target is the whole code.
void highlight(const CodeHighlighter &highlighter, AttributedString &text, TextRange block,
               std::optional<TextRange> editedRange) {
    std::shared_ptr<const LanguageDefinition> table;
    qsizetype fenceLength = 0;
    if (const auto word = CodeHighlighter::getLanguage(text, block.location)) {
        table = highlighter.getLanguage(*word);
        // Three backticks and the language word. The line feed after the word is left in the code,
        // so the code starts with it. With no word the length is 0 and the opening fence itself
        // falls in the code range until the delimiters are styled at the end.
        fenceLength = 3 + word->size();
    }
    const TextRange code(block.location + fenceLength, std::max<qsizetype>(0, block.length - fenceLength - 3));
    TextRange target = code;
    if (editedRange && editedRange->location != block.location)
        target = expand(text.string(), *editedRange, code, table.get()).value_or(*editedRange);
    const HighlightStyle &style = highlighter.options().style;
    // The old styling has to go before the matches are applied. Text that has just stopped being a
    // comment or keyword gets no new match, so without this reset it would keep its former look.
    text.removeAttribute(AttributedStringKey::concealedSyntaxFont, target);
    text.removeAttribute(AttributedStringKey::concealedSyntaxHidden, target);
    text.addAttribute(AttributedStringKey::font, style.font, target);
    text.addAttribute(AttributedStringKey::foregroundColor, style.foregroundColor, target);
    if (table && !target.isEmpty()) {
        // The rules see just the target's text, cut out of the whole. A look-behind or word
        // boundary at its edge does not see what stands outside, and the positions found count
        // from the target's start, so they are shifted back below.
        QList<Match> matches = processLanguage(*table, text.string().mid(target.location, target.length));
        // Where matches overlap, the one applied later sets the attributes they share. Sorting by
        // start makes the later start win, and the stable sort keeps table order between equal
        // starts, so the later rule wins there. An unstable sort would leave those cases open.
        std::stable_sort(matches.begin(), matches.end(),
                         [](const Match &a, const Match &b) { return a.range.location < b.range.location; });
        for (const Match &match : matches) {
            const TextRange range(match.range.location + target.location, match.range.length);
            if (range.upperBound() <= text.length())
                text.addAttributes(style.attributes(match.scope), range);
        }
    }
    highlighter.highlightCodeBlockDelimiters(text, block);
}

} // namespace Oracle

using Found = QList<std::pair<TextRange, QString>>;

// Reduces matches to range and scope for comparison. The lists are compared item by item, so the
// engine must give the same matches in the same order, not just the same set.
Found found(const QList<Match> &matches) {
    Found result;
    for (const Match &match : matches)
        result.append({match.range, match.scope});
    return result;
}

// Fragments of code: each table's words and the delimiters of its modes, and characters that
// decide where things begin and end.
QStringList fragmentsOf(const LanguageDefinition &table) {
    // Spaces and line feeds are repeated so that they are drawn more often: words then stand apart
    // and constructs cross lines.
    QStringList fragments{" ", " ", "\n", "\n", "\n", "(", ")", "{", "}", "[", "]", "\"", "'", "`", "#", "//", "/*",
                       "*/", "--", "\\", "1", "2.5", "x", "\u00E9", "<!--", "-->", "\"\"\"", "'''", ";", ":",
                       "$", "@", "%", "=", "<<", ">", "\t", "    "};
    if (table.keywords) {
        for (const KeywordClass &keywordClass : *table.keywords)
            fragments.append(keywordClass.words.mid(0, 12));
    }
    for (const Mode &mode : table.contains) {
        // Dropping the backslashes turns a short pattern into roughly the text it matches: "\{\{"
        // becomes "{{". It is only a rough guess, as "\n" becomes "n" and "^=\w+" becomes "^=w+",
        // but a wrong guess just adds another odd fragment. Patterns of 12 units or more are left
        // out.
        for (const std::optional<QString> &pattern : {mode.begin, mode.end}) {
            if (pattern && pattern->size() < 12)
                fragments.append(QString(*pattern).remove(u'\\'));
        }
    }
    return fragments;
}

// Count is the number of fragments, not of characters. The list must not be empty, since the draw
// divides by its size. The generator is passed by reference, so each call goes on in the sequence
// its caller seeded.
QString randomCode(const QStringList &fragments, std::mt19937 &random, int count) {
    QString code;
    for (int i = 0; i < count; ++i)
        code += fragments.at(qsizetype(random() % fragments.size()));
    return code;
}

struct Table {
    QString id;
    std::shared_ptr<const LanguageDefinition> definition;
};

// The ids are sorted because the tables share one random sequence. With a fixed order and seed, a
// table meets the same texts on each run, so a failure can be repeated.
QList<Table> everyTable(const CodeHighlighter &highlighter) {
    QStringList ids = highlighter.getLanguages();
    ids.sort();
    QList<Table> tables;
    for (const QString &id : ids)
        tables.append({id, highlighter.getLanguage(id)});
    return tables;
}

// Begin patterns that look back over lines, which the kept matches must allow for.
struct LookBehindLanguage : LanguageDefinition {
    // The last two modes have equal begin and end patterns and so take the pairing path of the
    // widening. The "#" mode looks back three units: in "i\n###\n# j" the third "#" matches after
    // "\n##", and the one on the next line after "##\n". An edit on one line can thus change
    // matches on the lines below.
    LookBehindLanguage() {
        name = QStringLiteral("Look-behind");
        contains = {
            Mode(QStringLiteral("string"), QStringLiteral("(?<=\\n\\n)<<"), QStringLiteral(">>")),
            Mode(QStringLiteral("comment"), QStringLiteral("(?<!x\\n)\\{"), QStringLiteral("\\}")),
            Mode(QStringLiteral("string"), QStringLiteral("(?<=\\n)'"), QStringLiteral("(?<=\\n)'")),
            Mode(QStringLiteral("meta"), QStringLiteral("(?<=[\\n#][\\n#][\\n#])#"), QStringLiteral("(?<=[\\n#][\\n#][\\n#])#")),
        };
    }
};

// Delimiters that read over line ends, anchors and look-arounds at both ends of a construct:
// where the kept matches and closings must be searched again after an edit, and where not.
struct ReachLanguage : LanguageDefinition {
    // A line "=cut" matches the begin of the documentation mode as well as its end, so a closing
    // can in turn act as the opener of what follows. "q(" closes at the next line feed at the
    // latest, while the bracket needs two line feeds right before its closing.
    ReachLanguage() {
        name = QStringLiteral("Reach");
        contains = {
            Mode(QStringLiteral("comment"), QStringLiteral("<\\n<"), QStringLiteral(">\\n>")),
            Mode(QStringLiteral("comment.doc"), QStringLiteral("^=\\w+"), QStringLiteral("^=cut\\b")),
            Mode(QStringLiteral("string"), QStringLiteral("\\["), QStringLiteral("(?<=\\n\\n)\\]")),
            Mode(QStringLiteral("meta"), QStringLiteral("\\{\\{"), QStringLiteral("\\}(?=\\n)")),
            Mode(QStringLiteral("string"), QStringLiteral("\\bq\\("), QStringLiteral("\\)|\\n")),
            // Its end looks back at its own opener, which a search from the opener's end must not see.
            Mode(QStringLiteral("meta"), QStringLiteral("@"), QStringLiteral("(?<=@\\n)\\n|;")),
            // White space of any lines inside both delimiters.
            Mode(QStringLiteral("comment"), QStringLiteral("<\\s*%"), QStringLiteral("%\\s*>")),
        };
    }
};

// Gives an empty string for a table without a sample. The tests then still run on that table, with
// random text alone.
QString sampleOf(const QString &id) {
    for (const auto &[name, lines] : LanguageSamples::all()) {
        if (id == QString::fromUtf8(name))
            return QString::fromUtf8(lines);
    }
    return {};
}

} // namespace

TEST(CodeHighlighterEquivalence, MatchesAsOneSearchAtATime) {
    const CodeHighlighter highlighter;
    std::mt19937 random(11104);
    for (const Table &table : everyTable(highlighter)) {
        const QStringList fragments = fragmentsOf(*table.definition);
        // Three copies in a row let a construct left open at the end of one copy run into the
        // next. The empty string checks the case with nothing to search.
        QStringList texts{sampleOf(table.id).repeated(3), QString()};
        for (int i = 0; i < 25; ++i)
            texts.append(randomCode(fragments, random, 40));
        for (const QString &text : texts)
            ASSERT_EQ(found(highlighter.processLanguage(*table.definition, text)),
                      found(Oracle::processLanguage(*table.definition, text)))
                << qPrintable(table.id) << ": " << qPrintable(text);
    }
}

// One highlighter through a run of edits, as the editor uses it: the ranges it widens and the
// attributes it leaves must be the rules' after every edit, whatever it kept from the last one.
TEST(CodeHighlighterEquivalence, EditsAsTheWholeCodeSearched) {
    const CodeHighlighter highlighter;
    std::mt19937 random(11106);
    for (const Table &table : everyTable(highlighter)) {
        const QStringList fragments = fragmentsOf(*table.definition);
        const QString fence = QStringLiteral("```") + table.id + u'\n';
        QString code = sampleOf(table.id).repeated(4) + randomCode(fragments, random, 60) + sampleOf(table.id);
        // The closing fence has to start its own line, and random code may end without a line
        // feed.
        if (!code.endsWith(u'\n'))
            code += u'\n';
        AttributedString ours(QStringLiteral("Intro\n\n") + fence + code + QStringLiteral("```\n\nAfter"));
        AttributedString theirs = ours;
        // "Intro" and two line feeds make 7 units. The block runs from the first backtick to the
        // last, so its length counts both fences but not the line feed after it.
        qsizetype blockStart = 7;
        qsizetype blockLength = fence.size() + code.size() + 3;
        highlighter.highlight(ours, TextRange(blockStart, blockLength), std::nullopt);
        Oracle::highlight(highlighter, theirs, TextRange(blockStart, blockLength), std::nullopt);
        ASSERT_TRUE(ours == theirs) << qPrintable(table.id);

        for (int step = 0; step < 40; ++step) {
            const qsizetype codeStart = blockStart + fence.size();
            const qsizetype codeLength = blockLength - fence.size() - 3;
            // With 10 units of code the offset is 1 to 9. The first unit is not touched, and an
            // insertion at 9 still goes before the last line feed, so both fences keep their
            // lines.
            qsizetype at = codeStart + 1 + qsizetype(random() % std::max<qsizetype>(1, codeLength - 1));
            QString inserted;
            qsizetype removed = 0;
            if (random() % 3 == 0 && codeLength > 4) {
                // The cap keeps the final line feed of the code. At offset 9 of 10 it is 10 - 9 -
                // 1 = 0, so nothing is removed there and the step changes no text.
                removed = std::min<qsizetype>(qsizetype(random() % 6) + 1, codeStart + codeLength - at - 1);
                removed = std::max<qsizetype>(removed, 0);
            } else {
                inserted = randomCode(fragments, random, 1 + int(random() % 3));
            }
            // Text before the block changes now and then, which moves the block.
            if (random() % 8 == 0) {
                ours.replaceCharacters(TextRange(0, 0), AttributedString(QStringLiteral("x")));
                theirs.replaceCharacters(TextRange(0, 0), AttributedString(QStringLiteral("x")));
                // The block's start and the edit's place both move with the inserted unit.
                // codeStart was taken before the shift and must not be used from here on.
                ++blockStart;
                ++at;
            }
            ours.replaceCharacters(TextRange(at, removed), inserted);
            theirs.replaceCharacters(TextRange(at, removed), inserted);
            blockLength += inserted.size() - removed;
            const TextRange block(blockStart, blockLength);
            const TextRange paragraph = ours.paragraphRange(TextRange(at, inserted.size()));
            highlighter.highlight(ours, block, paragraph);
            Oracle::highlight(highlighter, theirs, block, paragraph);
            ASSERT_TRUE(ours == theirs) << qPrintable(table.id) << " step " << step;

            // Ranges of any kind, not only paragraphs, reaching past the code too.
            const TextRange codeRange(blockStart + fence.size(), blockLength - fence.size() - 3);
            // These questions come between two edits and in random order, so they also test that
            // asking about one place does not spoil what is kept for another. The edited length is
            // 0 to 29 units, empty ranges included. The code range here starts after the fence's
            // line feed, one unit later than the one used for highlighting.
            for (int probe = 0; probe < 4; ++probe) {
                const qsizetype from = codeRange.location + qsizetype(random() % (codeRange.length + 1));
                const TextRange edited(from, qsizetype(random() % 30));
                ASSERT_EQ(highlighter.expandRangeForMultilineConstructs(ours, edited, codeRange, table.definition.get()),
                          Oracle::expand(ours.string(), edited, codeRange, table.definition.get()))
                    << qPrintable(table.id) << " step " << step << " at " << from;
            }
        }
    }
}

// Long blocks, so that an edit lies far from the block's start and the kept matches are used:
// typing line by line, deleting and retyping delimiters, in tables that toggle and that close,
// and in one whose block rule is searched from the start once its text appears ("^" in
// Objective-C, absent from the fragments until typed).
TEST(CodeHighlighterEquivalence, EditsFarDownALongBlock) {
    CodeHighlighter highlighter;
    highlighter.registerLanguage(QStringLiteral("fxpy"), std::make_shared<FixturePythonLanguage>());
    highlighter.registerLanguage(QStringLiteral("behind"), std::make_shared<LookBehindLanguage>());
    highlighter.registerLanguage(QStringLiteral("reach"), std::make_shared<ReachLanguage>());
    std::mt19937 random(1990);
    for (const char *id : {"fxpy", "behind", "reach", "cpp", "javascript", "html", "lua", "haskell", "ruby", "objectivec"}) {
        const auto table = highlighter.getLanguage(QString::fromUtf8(id));
        ASSERT_TRUE(table) << id;
        const QStringList fragments = fragmentsOf(*table);
        QString code = QStringLiteral("\n");
        // Line feeds are taken out of the random piece and one is put at its end, so there are
        // exactly 300 lines of at most four fragments. The few units that 150 steps add or remove
        // leave the block long.
        for (int line = 0; line < 300; ++line)
            code += randomCode(fragments, random, 4).remove(u'\n') + u'\n';
        const QStringList typed = fragments + QStringList{"\n", "\n", "<<", ">>", "{", "}", "'", "x\n", "#", "#", "\n#",
                                                          "<\n<", ">\n>", "\n=cut", "\n=pod", "[", "\n\n]", "q(", ")", "}\n",
                                                          "^", "^{", "^(x) {", "^\n{"};
        const QString fence = QStringLiteral("```") + QString::fromUtf8(id);
        const QString text = fence + code + QStringLiteral("```");
        const TextRange codeRange(fence.size(), code.size());
        AttributedString current(text);
        for (int step = 0; step < 150; ++step) {
            // For code of L units the offset is 1 to L - 2, so removing two units ends at the
            // code's end at the latest and the closing fence stays whole. The text keeps changing
            // from step to step and is not built anew.
            const qsizetype at = codeRange.location + 1 + qsizetype(random() % (current.length() - fence.size() - 5));
            if (random() % 2)
                current.replaceCharacters(TextRange(at, 0), typed.at(qsizetype(random() % typed.size())));
            else
                current.replaceCharacters(TextRange(at, std::min<qsizetype>(2, current.length() - 3 - at)), QString());
            const TextRange now(codeRange.location, current.length() - fence.size() - 3);
            // An empty range at the place of the edit gives just the line where the edit starts,
            // even if the typed piece holds line feeds and so made further lines.
            const TextRange edited = current.paragraphRange(TextRange(at, 0));
            ASSERT_EQ(highlighter.expandRangeForMultilineConstructs(current, edited, now, table.get()),
                      Oracle::expand(current.string(), edited, now, table.get()))
                << id << " step " << step;
        }
    }
}

// Every edit at every place of a small block whose constructs read over line ends and look
// around: the matches and closings kept from the text before the edit must give the widenings
// of the text after it, right at the edges of what the edit could have changed.
TEST(CodeHighlighterEquivalence, EveryEditOfASmallBlock) {
    CodeHighlighter highlighter;
    highlighter.registerLanguage(QStringLiteral("behind"), std::make_shared<LookBehindLanguage>());
    highlighter.registerLanguage(QStringLiteral("reach"), std::make_shared<ReachLanguage>());
    // Each construct stands a few lines after others, so that edits fall at every distance before it.
    const QString code = QStringLiteral("\n1\n2\n3\n4\n5\nx <\n< a\n\nb >\n> [\n\n] {{ c }\n1\n2\n=pod\nq(d) q(e\n=cut\n"
                                        "1\n2\n3\n<< f >>\n@\n\n;\n1\n2\n3\n4\n{ g }\nx\n{ h }\n'\n' i\n###\n# j\n\n\n[ k\n\n]\n"
                                        "=head\nl\n=cut x\n@;\n=cut\n1\n2\n3\n4\n5\n<\n< m\n>\n> @\n\n\n[\n\n\n]\n"
                                        "1\n2\n3\n4\n<\n<\n<\n<\n<\n<\n<\n<\n<\n1\n>\n>\n"
                                        "1\n2\n3\n< \n\n\n\n \n\n %\n4\n5\n%\n\n\n\n\n\n  >\n1\n2\n3\n4\n5\n<\n\n\n\n\n\n%\n");
    const QStringList edits{"\n", "<", ">", "=", "[", "]", "{", "'", "#", "@", ";", "%", " ", ""};
    for (const char *id : {"reach", "behind"}) {
        const auto table = highlighter.getLanguage(QString::fromUtf8(id));
        const QString fence = QStringLiteral("```") + QString::fromUtf8(id);
        const AttributedString before(fence + code + QStringLiteral("```"));
        const TextRange codeBefore(fence.size(), code.size());
        // Starts at the second unit of the code, because the first is the line feed that ends the
        // fence line. The last place is the final unit, so the removing edit does not reach the
        // closing fence.
        for (qsizetype at = codeBefore.location + 1; at < codeBefore.upperBound(); ++at) {
            for (const QString &edit : edits) {
                // The empty edit removes the character at the place.
                AttributedString after = before;
                after.replaceCharacters(TextRange(at, edit.isEmpty() ? 1 : 0), edit);
                const TextRange codeAfter(fence.size(), after.length() - fence.size() - 3);
                // The index learns the text with an edit further on, asked only about that line, so
                // what that edit left unknown stays so; then it is asked about the lines from just
                // before this edit to well after it.
                AttributedString further = before;
                const qsizetype there = std::min(at + 30, codeBefore.upperBound() - 1);
                // The order of the questions matters: first the untouched text, then the text with
                // the further edit, then the text under test. Going to the last one both undoes
                // the further edit and makes this one, so the engine has to deal with two changed
                // places at once.
                highlighter.expandRangeForMultilineConstructs(before, before.paragraphRange(TextRange(there, 0)), codeBefore,
                                                              table.get());
                // Takes the next entry of the list, starting over after the last, so the further
                // edit differs from the one under test. After the space comes the empty string,
                // which inserts nothing, and the further text then equals the first.
                further.replaceCharacters(TextRange(there, 0), edits.at((&edit - edits.data() + 1) % edits.size()));
                highlighter.expandRangeForMultilineConstructs(further, further.paragraphRange(TextRange(there, 0)),
                                                              TextRange(fence.size(), further.length() - fence.size() - 3),
                                                              table.get());
                // Two units back can reach the line before the edit, whose widening may change
                // too. The start is kept within the code, and the loop below asks about at most 14
                // lines, going down from there.
                const qsizetype first = std::max(codeAfter.location, after.paragraphRange(TextRange(std::max<qsizetype>(at - 2, 0), 0)).location);
                int lines = 0;
                for (qsizetype line = first; line < codeAfter.upperBound() && lines < 14; ++lines) {
                    const TextRange edited = after.paragraphRange(TextRange(line, 0));
                    ASSERT_EQ(highlighter.expandRangeForMultilineConstructs(after, edited, codeAfter, table.get()),
                              Oracle::expand(after.string(), edited, codeAfter, table.get()))
                        << id << ": " << qPrintable(edit) << " at " << at << ", asked at " << line;
                    // The next question starts where this line ended. A line takes in its own line
                    // feed, so the position moves on even over empty lines.
                    line = edited.upperBound();
                }
            }
        }
    }
}

// Typing in two places of a long documentation section: the first edit leaves the closing of
// the section's opener unknown (an inner heading answers first), and the second, above it,
// adds a closing that the opener's next search must see.
TEST(CodeHighlighterEquivalence, EditsInTwoPlacesOfOneConstruct) {
    CodeHighlighter highlighter;
    highlighter.registerLanguage(QStringLiteral("reach"), std::make_shared<ReachLanguage>());
    const auto table = highlighter.getLanguage(QStringLiteral("reach"));
    QStringList lines;
    for (int i = 0; i < 24; ++i)
        lines.append(QString::number(i));
    lines[6] = QStringLiteral("=pod");
    lines[18] = QStringLiteral("=head");
    lines[22] = QStringLiteral("=cut");
    const QString fence = QStringLiteral("```reach\n");
    const auto textOf = [&](const QStringList &code) {
        return AttributedString(fence + code.join(u'\n') + QStringLiteral("\n```"));
    };
    const auto lineStart = [&](const AttributedString &text, int line) {
        qsizetype at = fence.size();
        for (int i = 0; i < line; ++i)
            at = text.string().indexOf(u'\n', at) + 1;
        return at;
    };
    // A failed comparison is recorded and the test goes on, so one run shows which lines differ.
    const auto ask = [&](const AttributedString &text, int line) {
        const TextRange code(fence.size(), text.length() - fence.size() - 3);
        const TextRange edited = text.paragraphRange(TextRange(lineStart(text, line), 0));
        EXPECT_EQ(highlighter.expandRangeForMultilineConstructs(text, edited, code, table.get()),
                  Oracle::expand(text.string(), edited, code, table.get()))
            << "line " << line << " of " << qPrintable(text.string());
    };
    for (int line = 0; line < 24; ++line)
        ask(textOf(lines), line);
    lines[20] += u'x';
    ask(textOf(lines), 20);
    lines.insert(12, QStringLiteral("=cut"));
    for (int line = 0; line < 25; ++line)
        ask(textOf(lines), line);
}

TEST(CodeHighlighterEquivalence, PatternReach) {
    struct Case {
        const char *pattern;
        std::optional<PatternReach> expected;
    };
    // Forward counts units of a match that may be line ends, backward the length of look-behinds,
    // and spaceRuns the unbounded runs of white space. "(?:\n\r?){2}x" gives 2 times 2 = 4
    // forward. "[^\n]x" gives 1, since the class still takes in other line ends. "\s{0,3}x" is
    // bounded, so it counts as 3 forward and no run. No value means that no bound is given.
    const Case cases[] = {
        {"/\\*", PatternReach{0, 0}},
        {"\n", PatternReach{1, 0}},
        {"\\\\n|\\n", PatternReach{1, 0}},
        {"\\)[imxo]*", PatternReach{0, 0}},
        {"(?:\\n\\r?){2}x", PatternReach{4, 0}},
        {"(?<=\\n\\n)x", PatternReach{0, 2}},
        {"(?<!abc|d)x", PatternReach{0, 3}}, // a look-behind reads back its length, terminators or not
        {"^=\\w+", PatternReach{0, 0}},
        {"[^\\n]x", PatternReach{1, 0}},
        {"[a-z]+", PatternReach{0, 0}},
        {"[\\t-\\r]", PatternReach{1, 0}},
        {"(?i)\\bREM\\b", PatternReach{0, 0}},
        {"[^)]*\\)", std::nullopt},     // may run over any number of lines
        {"template\\s*<", PatternReach{0, 0, 1}},     // white space takes in one run, whatever its lines
        {"=\\s*\"", PatternReach{0, 0, 1}},
        {"(?:\\r?\\n)*x\\s+y", PatternReach{0, 0, 2}},
        {"[ \\t]*\\n", PatternReach{1, 0, 0}},
        {"\\s{0,3}x", PatternReach{3, 0, 0}},
        {"\\^\\s*(?:\\([^)]*\\))?\\s*\\{", std::nullopt},
        {"(?:a\\s*)*b", std::nullopt},
        {"[\\s\\w]*x", std::nullopt},
        {"(a)\\1", std::nullopt},        // back-references match text of any length
        {"(?s).", std::nullopt},
        {"x?", std::nullopt},            // may match empty text
        {"\\Gx", std::nullopt},
        {"(unclosed", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto reach = PatternReach::of(QString::fromUtf8(c.pattern));
        ASSERT_EQ(reach.has_value(), c.expected.has_value()) << c.pattern;
        if (reach) {
            EXPECT_EQ(reach->forward, c.expected->forward) << c.pattern;
            EXPECT_EQ(reach->backward, c.expected->backward) << c.pattern;
            EXPECT_EQ(reach->spaceRuns, c.expected->spaceRuns) << c.pattern;
        }
    }
}

TEST(CodeHighlighterEquivalence, TextsEveryMatchHolds) {
    struct Case {
        const char *pattern;
        std::optional<QStringList> expected;
    };
    // A match must hold at least one of the listed texts, one per branch. In "rgba?\(" the
    // optional letter splits the text, and "rgb" is longer than "(". "(?:ab){2,}c" yields the two
    // copies that are sure to be there. A single branch without text spoils the whole list, since
    // a match could come from that branch.
    const Case cases[] = {
        {"/\\*", QStringList{"/*"}},
        {"\\bsubgraph\\s+([a-z]+)", QStringList{"subgraph"}},
        {"^\\s*(?:graph|pie)\\b", QStringList{"graph", "pie"}},
        {"-.->|-x", QStringList{"->", "-x"}},          // the longer piece of a branch
        {"rgba?\\(", QStringList{"rgb"}},
        {"(?:ab){2,}c", QStringList{"abab"}},
        {"x\\Q*+\\E", QStringList{"x*+"}},
        {"#\\d*[aA]", QStringList{"#"}},
        {"a(?=bc)", QStringList{"a"}},                  // a look-ahead's text is not the match's
        {"(?:foo)?bar", QStringList{"bar"}},
        {"\\b\\d+\\b", std::nullopt},
        {"foo|\\d", std::nullopt},                      // one branch holds no text
        {"(?i)select", std::nullopt},                   // case turned off
        {"a(?i:b)", std::nullopt},
        {"\\x41", std::nullopt},
        {"(a)\\1", std::nullopt},                     // not read at all
    };
    for (const Case &c : cases) {
        const auto syntax = PatternSyntax::read(QString::fromUtf8(c.pattern));
        // A pattern that cannot be read and one that is read but has no sure text count alike
        // here: both must give no value.
        EXPECT_EQ(syntax ? syntax->requiredTexts : std::nullopt, c.expected) << c.pattern;
    }

    // On every table's samples and random code each begin match holds one of its texts, and the
    // pieces of a text never deny one of its own parts.
    const CodeHighlighter highlighter;
    std::mt19937 random(11108);
    for (const Table &table : everyTable(highlighter)) {
        const QStringList fragments = fragmentsOf(*table.definition);
        QStringList texts{sampleOf(table.id).repeated(2), QStringLiteral("\u00E9x\u0301\u4E2D")};
        for (int i = 0; i < 25; ++i)
            texts.append(randomCode(fragments, random, 40));
        for (const Mode &mode : table.definition->contains) {
            if (!mode.begin || !mode.beginRegex())
                continue;
            const auto syntax = PatternSyntax::read(*mode.begin);
            if (!syntax || !syntax->requiredTexts)
                continue;
            for (const QString &text : texts) {
                const UnitPairs pieces(text);
                for (const RegexMatch &match : mode.beginRegex()->matches(text, TextRange(0, text.size()))) {
                    const QString matched = text.mid(match.range().location, match.range().length);
                    ASSERT_TRUE(std::any_of(syntax->requiredTexts->cbegin(), syntax->requiredTexts->cend(),
                                            [&](const QString &needed) { return matched.contains(needed); }))
                        << qPrintable(table.id) << " " << qPrintable(*mode.begin) << ": " << qPrintable(matched);
                    // Just one direction is tested: a part of the text must get a yes. A yes for
                    // text that is not there would pass unnoticed.
                    ASSERT_TRUE(pieces.mayHold(matched)) << qPrintable(matched);
                }
            }
        }
    }
}

// The identifier rules matched directly must find what the engine finds, or leave it to the
// engine: on ASCII, letters, marks the boundary looks through, format characters, non-ASCII
// spaces and ranges that start or end inside words.
TEST(CodeHighlighterEquivalence, WordRuleAsTheEngine) {
    const char *const patterns[] = {"\\b[a-zA-Z][a-zA-Z0-9_-]*\\b", "\\b[a-zA-Z][a-zA-Z0-9-+*/_<>=!?]*\\b",
                                    "\\b[A-Z][a-zA-Z0-9_]*\\b", "\\b[-+][0-9]*\\b",
                                    "[a-zA-Z_][a-zA-Z0-9_]*\\s*=>", "\\b[a-zA-Z_][a-zA-Z0-9_]*\\s*\\(",
                                    "\\b[a-zA-Z_][a-zA-Z0-9_]*\\b(?=\\s*(?:=|<-))", "[a-z][a-z!]*\\b(?=\\s*=>)",
                                    "[{}\\[\\],:]", "\\b[a-z]+\\b", "\\b[a-z-]+(?=\\s*:)", "\\b[a-z-]+\\(",
                                    "\\b([a-zA-Z_][a-zA-Z0-9_]*)(?=\\s*\\()", "\\b[a-zA-Z][a-zA-Z0-9-]*(?==)",
                                    "\\b[a-zA-Z_][a-zA-Z0-9_]*\\s*(?=\\()", "(?:[a-z][a-z!]*)\\s*=>"};
    const QStringList pieces{"a", "Z", "q", "_", "7", "-", "+", "*", "!", " ", "\n", "(", "=>", "=", "<-", "\t", "{", "]", ",", ":",
                             "\u00E9", "\u0301", "\u00AD", "\u00A0", "\u4E2D", "ab", "X1", "--"};
    std::mt19937 random(11110);
    for (const char *pattern : patterns) {
        const auto rule = AsciiWordRule::of(QString::fromUtf8(pattern));
        // The patterns listed here must be taken on by the direct rule. If one were declined, the
        // comparison below would have nothing to compare.
        ASSERT_TRUE(rule.has_value()) << pattern;
        const RegularExpression engine(QString::fromUtf8(pattern), RegularExpression::Option::anchorsMatchLines);
        // Texts where the engine backs off an identifier, then random ones.
        const QStringList fixed{"a!=>", "ab! =>", "a!(", "ab\t=>x", "x <-", "Ab_1 (", "a\u00A0=>", "a\u0301 =",
                                "ab-cd :", "-x(", "ab-C7 (", "a-b="};
        qsizetype answered = 0;
        for (int i = 0; i < 3000 + int(fixed.size()); ++i) {
            QString text;
            // Counting down to 0 gives 1 to 12 pieces. The random draws are made even for the
            // fixed texts, which then replace the result, so adding pieces to a fixed text does
            // not shift the sequence.
            for (int k = int(random() % 12); k >= 0; --k)
                text += pieces.at(qsizetype(random() % pieces.size()));
            qsizetype start = qsizetype(random() % (text.size() + 1));
            TextRange range(start, qsizetype(random() % (text.size() - start + 1)));
            if (i < fixed.size()) {
                text = fixed.at(i);
                range = TextRange(0, text.size());
            }
            // The answer has two levels. An empty outer value leaves the search to the engine and
            // is skipped; a value that is itself empty states that there is no match, and the
            // engine must then find none either.
            const auto known = rule->firstMatch(text, range);
            if (!known)
                continue;
            ++answered;
            const auto found = engine.firstMatch(text, range);
            ASSERT_EQ(*known, found ? std::optional<TextRange>(found->range()) : std::nullopt)
                << pattern << ": " << qPrintable(text) << " from " << range.location;
        }
        // A rule that declined nearly everything would pass the comparison without being tested,
        // so it must answer more than 1000 of the 3012 texts itself.
        EXPECT_GT(answered, 1000) << pattern;
    }
    // Forms whose backing off could find the text inside the identifier or the spaces stay the engine's.
    for (const char *other : {"\\b[a-z]+\\s*(?=\\s*=)", "[a-z]+\\b\\(", "([a-z]+", "(?=[a-z]+)", "\\b[a-z][a-z]*", "[a-z][a-z]*\\b", "\\b[a-z][[a-z]]*\\b",
                              "[a-z][a-z=]*\\s*=>", "[a-z][a-z]*\\s* x", "[a-z][a-z ]*\\s*=", "[a-z][a-z]*\\s*\\d",
                              "\\b[a-z][a-z=]*\\b(?=\\s*=)", "\\b[a-z][a-z]*\\b(?=\\s*(?:=|a))"})
        EXPECT_FALSE(AsciiWordRule::of(QString::fromUtf8(other)).has_value()) << other;
}
