#include "core/highlighter/ConstructIndex.h"

#include "core/RegularExpression.h"
#include "core/highlighter/LanguageDefinition.h"
#include "core/highlighter/PatternReach.h"
#include "core/highlighter/PatternSyntax.h"

#include <QList>

#include <algorithm>
#include <cstring>

namespace {

// Blocks kept: the one being typed in and a few it alternates with.
constexpr std::size_t keptBlocks = 4;
// Units changed within a kept block that mark it as the block being edited.
constexpr qsizetype smallChange = 4096;
// Line terminators of slack beyond every reach, for anchors that look a character further.
constexpr int slack = 3;

bool isTerminator(char16_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSpace(char16_t c) {
    return QChar::isSpace(c);
}

// Lines are counted by their terminators or, for patterns that take in runs of white space
// whole, by the runs of white space that hold terminators, each run counting once.

// The line ends counted from one place of a text, found as far as asked and kept: every mode
// of a table asks about the same change. Backward: where the count-th line end before the place
// stands (by runs: where its run starts), or 0 when there are fewer. Forward: the position
// right after the count-th line end at or after the place (by runs: after its run), or the
// text's end when there are fewer.
class LineEnds {
public:
    LineEnds(QStringView text, qsizetype from, bool forward, bool byRuns)
        : m_text(text), m_next(forward ? std::max<qsizetype>(from, 0) : from), m_forward(forward), m_byRuns(byRuns) {}

    qsizetype nth(int count) {
        const std::size_t wanted = std::size_t(std::max(count, 1));
        while (m_found.size() < wanted && !m_done)
            m_forward ? stepForward() : stepBack();
        if (m_found.size() >= wanted)
            return m_found[wanted - 1];
        return m_forward ? m_text.size() : 0;
    }

private:
    void stepForward() {
        for (qsizetype i = m_next; i < m_text.size(); ++i) {
            if (!isTerminator(m_text.at(i).unicode()))
                continue;
            if (m_byRuns) {
                while (i + 1 < m_text.size() && isSpace(m_text.at(i + 1).unicode()))
                    ++i;
            }
            m_found.push_back(i + 1);
            m_next = i + 1;
            return;
        }
        m_done = true;
    }

    void stepBack() {
        for (qsizetype i = m_next - 1; i >= 0; --i) {
            if (!isTerminator(m_text.at(i).unicode()))
                continue;
            if (m_byRuns) {
                while (i > 0 && isSpace(m_text.at(i - 1).unicode()))
                    --i;
            }
            m_found.push_back(i);
            m_next = i;
            return;
        }
        m_done = true;
    }

    QStringView m_text;
    qsizetype m_next;
    bool m_forward;
    bool m_byRuns;
    bool m_done = false;
    std::vector<qsizetype> m_found;
};

// Both ways of counting line ends from one place.
struct LinesFrom {
    LineEnds plain;
    LineEnds runs;

    LinesFrom(QStringView text, qsizetype from, bool forward)
        : plain(text, from, forward, false), runs(text, from, forward, true) {}
    qsizetype nth(int count, bool byRuns) { return byRuns ? runs.nth(count) : plain.nth(count); }
};

qsizetype commonPrefix(QStringView a, QStringView b) {
    const qsizetype limit = std::min(a.size(), b.size());
    // Whole blocks by memcmp, the last one unit by unit.
    constexpr qsizetype step = 512;
    qsizetype i = 0;
    while (i + step <= limit && std::memcmp(a.data() + i, b.data() + i, step * sizeof(QChar)) == 0)
        i += step;
    while (i < limit && a.at(i) == b.at(i))
        ++i;
    return i;
}

qsizetype commonSuffix(QStringView a, QStringView b, qsizetype limit) {
    constexpr qsizetype step = 512;
    qsizetype n = 0;
    while (n + step <= limit &&
           std::memcmp(a.data() + a.size() - n - step, b.data() + b.size() - n - step, step * sizeof(QChar)) == 0)
        n += step;
    while (n < limit && a.at(a.size() - n - 1) == b.at(b.size() - n - 1))
        ++n;
    return n;
}

struct Widening {
    qsizetype start;
    qsizetype end;

    void cover(qsizetype from, qsizetype to) {
        start = std::min(start, from);
        end = std::max(end, to);
    }
};

// The mode's part of the widening, searching the whole code range as the rule reads: used for
// modes whose patterns cannot be bounded.
void widenByScanning(const Mode &mode, const QString &string, TextRange code, qsizetype es, qsizetype ee,
                     Widening &widening) {
    const RegularExpression *begin = mode.beginRegex();
    const RegularExpression *closing = mode.endRegex();
    const qsizetype ce = code.upperBound();
    if (*mode.begin == *mode.end) {
        // Delimiters that open and close alike: pair them up from the left.
        std::optional<TextRange> open;
        begin->enumerateMatches(string, code, [&](const RegexMatch &found, bool &stop) {
            const TextRange range = found.range();
            if (range.location >= es) {
                if (open)
                    widening.cover(open->location, range.upperBound());
                stop = true;
                return;
            }
            open = open ? std::nullopt : std::optional<TextRange>(range);
        });
        return;
    }
    // Only openers at or before the edit's end can cover its start.
    QList<TextRange> openers;
    begin->enumerateMatches(string, code, [&](const RegexMatch &found, bool &stop) {
        if (found.range().location > ee) {
            stop = true;
            return;
        }
        openers.append(found.range());
    });
    RegularExpression::Searcher closings(*closing, string);
    for (auto it = openers.crbegin(); it != openers.crend(); ++it) {
        if (it->upperBound() >= ce)
            continue;
        const auto found = closings.firstRange(TextRange(it->upperBound(), ce - it->upperBound()));
        if (found && it->location <= es && es <= found->upperBound()) {
            widening.cover(it->location, found->upperBound());
            break;
        }
    }
}

} // namespace

// One begin match of a mode in a block's code, with where the end pattern closes it once that
// was asked; positions count from the code's start.
struct Opener {
    enum class Close : quint8 { unknown, none, found };
    qsizetype start = 0;
    qsizetype end = 0;
    Close close = Close::unknown;
    qsizetype closeStart = 0;
    qsizetype closeEnd = 0;
    // While the closing is unknown: no closing starts between the end and here, as a search
    // before the last edits found.
    qsizetype closeFrom = 0;
};

struct ModeIndex {
    QString begin;
    QString end;
    // Engines for the two patterns, kept from call to call; they hold no text between calls.
    std::unique_ptr<RegularExpression::Searcher> begins;
    std::unique_ptr<RegularExpression::Searcher> closings;
    std::optional<PatternReach> beginReach;
    std::optional<PatternReach> endReach;
    std::vector<Opener> openers;
    // The openers were found over the whole code.
    bool complete = false;
    // Texts one of which every match of each pattern holds, where its syntax tells: a search
    // over a part of the code that holds none of them finds nothing, and is not made.
    std::optional<QStringList> beginTexts;
    std::optional<QStringList> endTexts;
    // For a mode searched from the block's start instead: none of its begin texts is in the
    // code, so it finds nothing there.
    bool beginAbsent = false;

    bool toggles() const { return begin == end; }
    bool indexable() const { return beginReach && endReach; }
};

struct ConstructIndex::Block {
    const LanguageDefinition *language = nullptr;
    QString code;
    // One for each of the table's modes with both patterns compiled, in table order.
    std::vector<ModeIndex> modes;

    bool serves(const LanguageDefinition &table, const std::vector<const Mode *> &rules) const {
        if (language != &table || rules.size() != modes.size())
            return false;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (*rules[i]->begin != modes[i].begin || *rules[i]->end != modes[i].end)
                return false;
        }
        return true;
    }
};

namespace {

RegularExpression::Searcher &searcherFor(std::unique_ptr<RegularExpression::Searcher> &kept,
                                         const RegularExpression &expression, const QString &text) {
    if (!kept || !kept->searches(expression))
        kept = std::make_unique<RegularExpression::Searcher>(expression, text);
    else
        kept->setText(text);
    return *kept;
}

// Whether a search of [from, to) with transparent bounds may find a match, every one of which
// holds one of the texts (no texts: any may).
bool mayFindWithin(const std::optional<QStringList> &texts, QStringView code, qsizetype from, qsizetype to) {
    if (!texts)
        return true;
    const QStringView window = code.mid(from, std::max<qsizetype>(0, to - from));
    return std::any_of(texts->cbegin(), texts->cend(),
                       [&](const QString &needed) { return needed.isEmpty() || window.indexOf(needed) >= 0; });
}

// Finds the begin matches from `restart` on over the code, as one pass over the whole code
// finds them from there: the engine sees all the code, and anchors hold only at its ends.
// Attempts that read no further than `limit` need no more of the code. Stops once `found`
// answers false; false when the engine gave up.
template <typename Found>
bool findOpeners(ModeIndex &index, const Mode &mode, const QString &code, qsizetype restart, qsizetype limit,
                 Found found) {
    if (!mayFindWithin(index.beginTexts, code, restart, limit))
        return true;
    RegularExpression::Searcher &searcher = searcherFor(index.begins, *mode.beginRegex(), code);
    bool emptyMatch = false;
    const auto status = searcher.enumerateMatches(
        TextRange(restart, limit - restart),
        RegularExpression::MatchingOption::withTransparentBounds | RegularExpression::MatchingOption::withoutAnchoringBounds,
        [&](const RegexMatch &match, bool &stop) {
            if (match.range().isEmpty()) {
                emptyMatch = true;
                stop = true;
                return;
            }
            stop = !found(match.range());
        });
    return !emptyMatch && (status == RegularExpression::MatchStatus::completed ||
                           status == RegularExpression::MatchStatus::stopped);
}

// Whether one of the texts lies in `code` overlapping [from, to): an empty range stands for the
// joint there.
bool holdsAny(QStringView code, const QStringList &texts, qsizetype from, qsizetype to) {
    for (const QString &needed : texts) {
        if (needed.isEmpty())
            return true;
        const qsizetype lo = std::max<qsizetype>(0, from - needed.size() + 1);
        const qsizetype hi = std::min<qsizetype>(code.size(), to + needed.size() - 1);
        if (hi - lo >= needed.size() && code.mid(lo, hi - lo).indexOf(needed) >= 0)
            return true;
    }
    return false;
}

// After the code's middle became [from, to): whether the mode's begin texts are still absent.
void recheckAbsence(ModeIndex &index, QStringView code, qsizetype from, qsizetype to) {
    if (!index.beginTexts)
        return;
    index.beginAbsent = index.beginAbsent ? !holdsAny(code, *index.beginTexts, from, to)
                                          : !holdsAny(code, *index.beginTexts, 0, code.size());
}

void rebuild(ModeIndex &index, const Mode &mode, const QString &code) {
    index.openers.clear();
    index.complete = findOpeners(index, mode, code, 0, code.size(), [&](TextRange range) {
        index.openers.push_back(Opener{range.location, range.upperBound()});
        index.openers.back().closeFrom = range.upperBound();
        return true;
    });
}

// Where the change starts, and the points in the code before it from which on a search may
// have read the changed text: openers that start before `keptBefore` were found without
// reading it, and so were closings that start before `closedBefore`.
struct Change {
    qsizetype prefix = 0;
    qsizetype suffix = 0;
    qsizetype oldSize = 0;
    qsizetype keptBefore = 0;
    qsizetype closedBefore = 0;
};

// `linesBefore` counts back from the change's start in the text before it.
Change changeOf(const ModeIndex &index, qsizetype oldSize, qsizetype prefix, qsizetype suffix, LinesFrom &linesBefore) {
    const PatternReach &begin = *index.beginReach;
    const PatternReach &end = *index.endReach;
    return Change{prefix, suffix, oldSize,
                  linesBefore.nth(begin.forward + begin.spaceRuns + slack + 1, begin.spaceRuns > 0),
                  linesBefore.nth(end.forward + end.spaceRuns + slack + 1, end.spaceRuns > 0)};
}

Opener fresh(TextRange range) {
    Opener opener{range.location, range.upperBound()};
    opener.closeFrom = opener.end;
    return opener;
}

Opener shifted(Opener opener, qsizetype delta) {
    opener.start += delta;
    opener.end += delta;
    opener.closeStart += delta;
    opener.closeEnd += delta;
    opener.closeFrom += delta;
    return opener;
}

// Brings the openers found in the code before the change in line with `after`. `linesAfter`
// counts on from the change's end in `after`.
void update(ModeIndex &index, const Mode &mode, const QString &after, const Change &change, LinesFrom &linesAfter) {
    if (!index.complete) {
        rebuild(index, mode, after);
        return;
    }
    const qsizetype delta = after.size() - change.oldSize;
    std::vector<Opener> &openers = index.openers;

    // Openers whose search read no text from the change on stay; so do their closings, and
    // for the others what their last search passed without reading the change.
    const qsizetype keptBefore = change.keptBefore;
    const qsizetype closedBefore = change.closedBefore;
    const auto firstLost = std::lower_bound(openers.begin(), openers.end(), keptBefore,
                                            [](const Opener &opener, qsizetype at) { return opener.start < at; });
    const std::size_t kept = std::size_t(firstLost - openers.begin());
    // A closing known to lie past the change, or known to be missing, is now the first one
    // that an attempt reading the changed text finds, or else the one before, moved: one
    // search over the lines those attempts can read serves every such opener, where a search
    // of its own would go on to the closing, or to the block's end.
    const PatternReach &endReach = *index.endReach;
    const bool endByRuns = endReach.spaceRuns > 0;
    // Counted on from the change's end, the lines after `closingClean` follow its own.
    const int closingCleanLines = endReach.backward + slack + 1;
    const qsizetype closingClean = linesAfter.nth(closingCleanLines, endByRuns);
    std::optional<std::optional<TextRange>> changedClosing;
    bool closingSearched = false;
    const auto closingOverChange = [&]() {
        if (!closingSearched) {
            closingSearched = true;
            const qsizetype limit =
                linesAfter.nth(closingCleanLines + endReach.forward + endReach.spaceRuns + 1 + slack, endByRuns);
            std::optional<TextRange> first;
            if (!mayFindWithin(index.endTexts, after, closedBefore, limit)) {
                changedClosing = first;
                return changedClosing;
            }
            const auto status = searcherFor(index.closings, *mode.endRegex(), after)
                                    .enumerateMatches(TextRange(closedBefore, limit - closedBefore),
                                                      RegularExpression::MatchingOption::withTransparentBounds |
                                                          RegularExpression::MatchingOption::withoutAnchoringBounds,
                                                      [&](const RegexMatch &match, bool &stop) {
                                                          if (match.range().location < closingClean)
                                                              first = match.range();
                                                          stop = true;
                                                      });
            if (status == RegularExpression::MatchStatus::completed || status == RegularExpression::MatchStatus::stopped)
                changedClosing = first;
        }
        return changedClosing;
    };
    for (std::size_t k = 0; k < kept; ++k) {
        Opener &opener = openers[k];
        if (opener.close == Opener::Close::found && opener.closeStart < closedBefore)
            continue;
        // Far enough on, a search from the opener's end reads as one over the whole code.
        const bool resumes = closedBefore - opener.end > endReach.backward + 1;
        if (opener.close != Opener::Close::unknown && resumes) {
            if (const auto changed = closingOverChange()) {
                if (*changed) {
                    opener.close = Opener::Close::found;
                    opener.closeStart = (*changed)->location;
                    opener.closeEnd = (*changed)->upperBound();
                    continue;
                }
                if (opener.close == Opener::Close::none)
                    continue;
                if (opener.closeStart >= closingClean - delta) {
                    opener.closeStart += delta;
                    opener.closeEnd += delta;
                    continue;
                }
            }
        }
        const qsizetype passed = opener.close == Opener::Close::unknown ? opener.closeFrom : closedBefore;
        opener.closeFrom = std::max(opener.end, std::min(passed, closedBefore));
        opener.close = Opener::Close::unknown;
    }

    // Search again over the change, from the last kept one on or, where none stands near, from
    // where attempts begin to read it: before that they find nothing now, as before. Attempts
    // from `clean` on read none of it and find what they found before; those before it read no
    // further than `limit`.
    const qsizetype restart = std::max(kept > 0 ? openers[kept - 1].end : 0, keptBefore);
    const PatternReach &reach = *index.beginReach;
    const bool byRuns = reach.spaceRuns > 0;
    const int cleanLines = reach.backward + slack + 1;
    const qsizetype clean = linesAfter.nth(cleanLines, byRuns);
    const qsizetype limit = linesAfter.nth(cleanLines + reach.forward + reach.spaceRuns + 1 + slack, byRuns);
    std::vector<Opener> found;
    qsizetype resume = clean;
    bool searched = findOpeners(index, mode, after, restart, limit, [&](TextRange range) {
        if (range.location >= clean)
            return false;
        found.push_back(fresh(range));
        resume = std::max(resume, range.upperBound());
        return true;
    });
    // The search before the change went on from the same place, unless a match took it over.
    const qsizetype oldResume = resume - delta;
    auto rest = std::lower_bound(openers.begin() + qsizetype(kept), openers.end(), oldResume,
                                 [](const Opener &opener, qsizetype at) { return opener.start < at; });
    const bool rejoins = searched && (rest == openers.begin() + qsizetype(kept) || std::prev(rest)->end <= oldResume);
    if (searched && !rejoins) {
        // Rare: search on until a match ends where one ended before.
        std::optional<std::size_t> rejoined;
        searched = findOpeners(index, mode, after, resume, after.size(), [&](TextRange range) {
            found.push_back(fresh(range));
            const qsizetype oldEnd = range.upperBound() - delta;
            const auto same = std::lower_bound(openers.begin() + qsizetype(kept), openers.end(), oldEnd,
                                               [](const Opener &opener, qsizetype at) { return opener.end < at; });
            if (same == openers.end() || same->end != oldEnd)
                return true;
            rejoined = std::size_t(same - openers.begin()) + 1;
            return false;
        });
        rest = rejoined ? openers.begin() + qsizetype(*rejoined) : openers.end();
    }
    if (!searched) {
        index.complete = false;
        index.openers.clear();
        return;
    }

    // In place: the openers after the change only move by the change's length, as their
    // searches, and those of their closings, read only the unchanged end.
    const auto replaced = openers.begin() + qsizetype(kept);
    const std::size_t restStart = std::size_t(rest - openers.begin());
    const std::size_t restAt = kept + found.size();
    if (found.size() <= restStart - kept) {
        std::copy(found.begin(), found.end(), replaced);
        openers.erase(replaced + qsizetype(found.size()), rest);
    } else {
        std::copy(found.begin(), found.begin() + qsizetype(restStart - kept), replaced);
        openers.insert(rest, found.begin() + qsizetype(restStart - kept), found.end());
    }
    if (delta != 0) {
        for (auto it = openers.begin() + qsizetype(restAt); it != openers.end(); ++it)
            *it = shifted(*it, delta);
    }
}

} // namespace

ConstructIndex::ConstructIndex() = default;
ConstructIndex::~ConstructIndex() = default;

ConstructIndex::Block &ConstructIndex::blockFor(const QString &string, TextRange codeRange,
                                                const LanguageDefinition &language,
                                                const std::vector<const Mode *> &rules) {
    const QStringView now = QStringView(string).mid(codeRange.location, codeRange.length);
    // The kept block this code shares most with: the same block before the last edit, as a rule.
    std::size_t best = m_blocks.size();
    qsizetype bestPrefix = 0;
    qsizetype bestSuffix = 0;
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        const Block &block = *m_blocks[i];
        if (!block.serves(language, rules))
            continue;
        const qsizetype prefix = commonPrefix(block.code, now);
        const qsizetype suffix = commonSuffix(block.code, now, std::min(block.code.size(), now.size()) - prefix);
        if (best == m_blocks.size() || prefix + suffix > bestPrefix + bestSuffix) {
            best = i;
            bestPrefix = prefix;
            bestSuffix = suffix;
        }
        // A small change is as good as it gets: the same block, edited.
        if (block.code.size() - prefix - suffix <= smallChange && now.size() - prefix - suffix <= smallChange)
            break;
    }

    // Any kept block gives the right answer; one that shares little is not worth updating.
    if (best == m_blocks.size() || (bestPrefix + bestSuffix) * 2 < std::min(m_blocks[best]->code.size(), now.size())) {
        auto made = std::make_unique<Block>();
        made->language = &language;
        made->code = now.toString();
        for (const Mode *mode : rules) {
            ModeIndex index;
            index.begin = *mode->begin;
            index.end = *mode->end;
            index.beginReach = PatternReach::of(index.begin);
            index.endReach = PatternReach::of(index.end);
            index.beginTexts = mode->beginTexts();
            if (const auto syntax = PatternSyntax::read(index.end))
                index.endTexts = syntax->requiredTexts;
            if (index.indexable())
                rebuild(index, *mode, made->code);
            else
                recheckAbsence(index, made->code, 0, made->code.size());
            made->modes.push_back(std::move(index));
        }
        m_blocks.insert(m_blocks.begin(), std::move(made));
        if (m_blocks.size() > keptBlocks)
            m_blocks.pop_back();
        return *m_blocks.front();
    }

    Block &block = *m_blocks[best];
    if (!(bestPrefix == block.code.size() && bestPrefix == now.size())) {
        std::vector<Change> changes;
        LinesFrom linesBefore(block.code, bestPrefix, false);
        for (const ModeIndex &index : block.modes) {
            changes.push_back(index.indexable()
                                  ? changeOf(index, block.code.size(), bestPrefix, bestSuffix, linesBefore)
                                  : Change{});
        }
        // Only the changed part is copied, into the kept buffer.
        const qsizetype oldMiddle = block.code.size() - bestPrefix - bestSuffix;
        const QStringView newMiddle = now.mid(bestPrefix, now.size() - bestPrefix - bestSuffix);
        block.code.replace(bestPrefix, oldMiddle, newMiddle.data(), newMiddle.size());
        LinesFrom linesAfter(block.code, block.code.size() - bestSuffix, true);
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (block.modes[i].indexable())
                update(block.modes[i], *rules[i], block.code, changes[i], linesAfter);
            else
                recheckAbsence(block.modes[i], block.code, bestPrefix, block.code.size() - bestSuffix);
        }
    }
    std::rotate(m_blocks.begin(), m_blocks.begin() + qsizetype(best), m_blocks.begin() + qsizetype(best) + 1);
    return *m_blocks.front();
}

std::optional<TextRange> ConstructIndex::widen(const QString &string, TextRange editedRange, TextRange codeRange,
                                               const LanguageDefinition &language) {
    const qsizetype es = editedRange.location;
    const qsizetype ee = editedRange.upperBound();
    const qsizetype cs = codeRange.location;
    const qsizetype ce = codeRange.upperBound();

    bool anyMode = false;
    std::vector<const Mode *> rules;
    for (const Mode &mode : language.contains) {
        if (!mode.begin || !mode.end)
            continue;
        anyMode = true;
        if (mode.beginRegex() && mode.endRegex())
            rules.push_back(&mode);
    }
    if (!anyMode)
        return std::nullopt;

    Widening widening{es, ee};
    const std::lock_guard lock(m_lock);
    Block &block = blockFor(string, codeRange, language, rules);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const Mode &mode = *rules[i];
        ModeIndex &index = block.modes[i];
        if (!index.indexable() || !index.complete) {
            if (!index.indexable() && index.beginAbsent)
                continue;
            widenByScanning(mode, string, codeRange, es, ee, widening);
            continue;
        }
        const std::vector<Opener> &openers = index.openers;
        const qsizetype at = es - cs;
        if (index.toggles()) {
            // Those before the edit's start open and close in turn; the next one closes the
            // construct left open.
            const auto next = std::lower_bound(openers.begin(), openers.end(), at,
                                               [](const Opener &opener, qsizetype position) { return opener.start < position; });
            const std::size_t before = std::size_t(next - openers.begin());
            if (before % 2 == 1 && next != openers.end())
                widening.cover(cs + openers[before - 1].start, cs + next->end);
            continue;
        }
        // The nearest opener at or before the edit's start whose construct reaches it.
        const auto after = std::upper_bound(openers.begin(), openers.end(), at,
                                            [](qsizetype position, const Opener &opener) { return position < opener.start; });
        RegularExpression::Searcher *closings = nullptr;
        // Closings searched from where earlier searches left off: openers that share that place
        // share the search.
        std::vector<std::pair<qsizetype, std::optional<TextRange>>> resumed;
        for (auto it = std::make_reverse_iterator(index.openers.begin() + (after - openers.begin()));
             it != index.openers.rend(); ++it) {
            Opener &opener = *it;
            if (opener.end >= block.code.size())
                continue;
            if (opener.close == Opener::Close::unknown) {
                if (!closings)
                    closings = &searcherFor(index.closings, *mode.endRegex(), block.code);
                // Far enough on, the search sees nothing of where it would have started.
                const bool resumes = opener.closeFrom - opener.end > index.endReach->backward + 1;
                const auto known = std::find_if(resumed.cbegin(), resumed.cend(),
                                                [&](const auto &entry) { return resumes && entry.first == opener.closeFrom; });
                std::optional<TextRange> closing;
                bool complete = true;
                if (known != resumed.cend()) {
                    closing = known->second;
                } else {
                    const qsizetype from = resumes ? opener.closeFrom : opener.end;
                    const auto status = closings->enumerateMatches(
                        TextRange(from, block.code.size() - from),
                        resumes ? RegularExpression::MatchingOption::withTransparentBounds |
                                      RegularExpression::MatchingOption::withoutAnchoringBounds
                                : RegularExpression::MatchingOptions(),
                        [&](const RegexMatch &match, bool &stop) {
                            closing = match.range();
                            stop = true;
                        });
                    complete = closing || status == RegularExpression::MatchStatus::completed;
                    if (resumes && complete)
                        resumed.emplace_back(opener.closeFrom, closing);
                }
                if (closing) {
                    opener.close = Opener::Close::found;
                    opener.closeStart = closing->location;
                    opener.closeEnd = closing->upperBound();
                } else if (complete) {
                    opener.close = Opener::Close::none;
                }
                // A search that gave up finds nothing now and is tried again next time.
            }
            if (opener.close == Opener::Close::found && at <= opener.closeEnd) {
                widening.cover(cs + opener.start, cs + opener.closeEnd);
                break;
            }
        }
    }

    // The code stays unshared, so that the next edit changes it in place.
    for (ModeIndex &index : block.modes) {
        for (auto *searcher : {index.begins.get(), index.closings.get()}) {
            if (searcher)
                searcher->setText(QString());
        }
    }

    const qsizetype start = std::max(widening.start, cs);
    const qsizetype end = std::min(widening.end, ce);
    if (start >= end || (start == es && end == ee))
        return std::nullopt;
    return TextRange(start, end - start);
}
