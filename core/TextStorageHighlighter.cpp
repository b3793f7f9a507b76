#include "core/TextStorageHighlighter.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/NamedColors.h"
#include "core/TextStorage.h"

#include <QTextBlock>

#include <utility>

namespace Key = AttributedStringKey;

namespace {
// Distinct looks are few; the cap only guards against a text that makes endless ones.
constexpr std::size_t maximumCachedFormats = 4096;
constexpr std::size_t maximumCachedFonts = 1024;
constexpr std::size_t maximumKnownSets = 8192;
// Hidden syntax is 1 pt high with its advances scaled to just below 0 %, which the text engine's
// rounding makes exactly 0 (0 % itself means "unchanged"). A point size near 0 would take no
// room either, but no scalable font is found for it, and the fallback (a bitmap emoji font where
// one is installed) costs a picture decoded per character laid out.
constexpr double hiddenPointSize = 1;
constexpr double hiddenLetterSpacingPercent = -1.0 / 64;

bool isLineBreak(QChar c) {
    return c == QChar::LineSeparator || c == QChar(0x0085) || c == u'\r' || c == u'\n';
}

}

size_t qHash(const TextStorageHighlighter::Look &look, size_t seed) {
    return qHashMulti(seed, look.font, look.foreground, look.background, look.kern,
                      look.strikethrough, look.hasForeground, look.hasBackground, look.hasKern, look.hidden,
                      look.collapsedFence);
}

TextStorageHighlighter::TextStorageHighlighter(const TextStorage &storage, QTextDocument *document)
    : QSyntaxHighlighter(document), m_storage(storage) {}

namespace {

enum class DrawnKey { font, foreground, background, kern, strikethrough, link, hidden, collapsedFence, paragraphStyle, other };

DrawnKey drawnKey(const QString &key) {
    static const std::array<std::pair<const QString *, DrawnKey>, 9> keys{{
        {&Key::font, DrawnKey::font},
        {&Key::foregroundColor, DrawnKey::foreground},
        {&Key::backgroundColor, DrawnKey::background},
        {&Key::kern, DrawnKey::kern},
        {&Key::strikethrough, DrawnKey::strikethrough},
        {&Key::link, DrawnKey::link},
        {&Key::concealedSyntaxHidden, DrawnKey::hidden},
        {&Key::collapsedCodeFence, DrawnKey::collapsedFence},
        {&Key::paragraphStyle, DrawnKey::paragraphStyle},
    }};
    // The runs' keys are copies of the key constants: found by their data's address first.
    for (const auto &[constant, drawn] : keys) {
        if (key.constData() == constant->constData())
            return drawn;
    }
    for (const auto &[constant, drawn] : keys) {
        if (key == *constant)
            return drawn;
    }
    return DrawnKey::other;
}

std::optional<QRgb> rgbaOf(const QVariant &value) {
    if (value.metaType() == QMetaType::fromType<QColor>())
        return static_cast<const QColor *>(value.constData())->rgba();
    if (value.canConvert<QColor>())
        return value.value<QColor>().rgba();
    return std::nullopt;
}

} // namespace

// One walk over the run's attributes: they are looked at for every run of every block.
TextStorageHighlighter::Look TextStorageHighlighter::lookOf(const AttributedString::Attributes &attributes,
                                                            bool *paragraphStyled) {
    Look look;
    bool link = false;
    bool hidden = false;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const QVariant &value = it.value();
        switch (drawnKey(it.key())) {
        case DrawnKey::font:
            if (value.metaType() == QMetaType::fromType<QFont>())
                look.font = fontNumber(*static_cast<const QFont *>(value.constData()));
            break;
        case DrawnKey::foreground:
            if (const std::optional<QRgb> rgba = rgbaOf(value)) {
                look.foreground = *rgba;
                look.hasForeground = true;
            }
            break;
        case DrawnKey::background:
            if (const std::optional<QRgb> rgba = rgbaOf(value)) {
                look.background = *rgba;
                look.hasBackground = true;
            }
            break;
        case DrawnKey::kern:
            look.kern = value.toDouble();
            look.hasKern = true;
            break;
        case DrawnKey::strikethrough:
            look.strikethrough = value.toInt();
            break;
        case DrawnKey::link:
            link = true;
            break;
        case DrawnKey::hidden:
            hidden = value.toBool();
            break;
        case DrawnKey::collapsedFence:
            look.collapsedFence = value.toBool();
            break;
        case DrawnKey::paragraphStyle:
            if (paragraphStyled)
                *paragraphStyled = true;
            break;
        case DrawnKey::other:
            break;
        }
    }
    if (hidden) {
        look.hidden = true;
        look.foreground = QColor(Qt::transparent).rgba();
        look.hasForeground = true;
        look.hasKern = false;
        return look;
    }
    // Link text shows in the link colour.
    if (link) {
        look.foreground = m_linkColor.rgba();
        look.hasForeground = true;
    }
    return look;
}

// Runs mostly share a few font objects: compared by identity first, the search is short.
int TextStorageHighlighter::fontNumber(const QFont &font) {
    if (m_lastFont < m_fonts.size() && m_fonts[m_lastFont] == font)
        return int(m_lastFont);
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i] == font) {
            m_lastFont = i;
            return int(i);
        }
    }
    m_fonts.push_back(font);
    m_lastFont = m_fonts.size() - 1;
    return int(m_lastFont);
}

void TextStorageHighlighter::forgetLooks() {
    m_fonts.clear();
    m_lastFont = 0;
    m_formats.clear();
    m_made.clear();
    m_firstMadeNumber = m_looks + 1;
    m_unadopted.clear();
    forgetKnownLooks();
}

// Between redraws, when no look is in use.
void TextStorageHighlighter::refreshLinkColor() {
    if (m_fonts.size() > maximumCachedFonts || m_made.size() > maximumCachedFormats)
        forgetLooks();
    const QColor link = NamedColors::color(QStringLiteral("link")).value_or(QColor(Qt::blue));
    // The known looks hold the colour their links had.
    if (link != std::exchange(m_linkColor, link))
        forgetKnownLooks();
}

// Needs a set with at least one attribute. Neighbouring runs mostly take turns among a few sets:
// those are looked for first, without hashing.
const TextStorageHighlighter::KnownLook &TextStorageHighlighter::knownLook(const AttributedString::Attributes &attributes) {
    const void *identity = &attributes.cbegin().value();
    for (const LastKnown &last : m_lastKnown) {
        if (last.identity == identity && m_knownLooks[last.index].attributes.isSharedWith(attributes))
            return m_knownLooks[last.index];
    }
    std::size_t index = 0;
    const auto found = m_knownIndex.constFind(identity);
    if (found != m_knownIndex.cend() && m_knownLooks[*found].attributes.isSharedWith(attributes)) {
        index = *found;
    } else {
        if (m_knownLooks.size() >= maximumKnownSets)
            forgetKnownLooks();
        KnownLook known;
        known.look = lookOf(attributes, &known.paragraphStyled);
        known.marked = attributes.contains(Key::highlight);
        known.made = madeFormat(known.look);
        known.attributes = attributes;
        index = m_knownLooks.size();
        m_knownLooks.push_back(std::move(known));
        m_knownIndex.insert(identity, index);
    }
    m_lastKnown[m_nextLastKnown] = LastKnown{identity, index};
    m_nextLastKnown = (m_nextLastKnown + 1) % m_lastKnown.size();
    return m_knownLooks[index];
}

void TextStorageHighlighter::forgetKnownLooks() {
    m_knownLooks.clear();
    m_knownIndex.clear();
    m_lastKnown = {};
}

QTextCharFormat TextStorageHighlighter::format(const AttributedString::Attributes &attributes) {
    return m_made[madeFormat(lookOf(attributes))];
}

std::size_t TextStorageHighlighter::madeFormat(const Look &look) {
    const auto cached = m_formats.constFind(look);
    if (cached != m_formats.constEnd())
        return *cached;

    QTextCharFormat format;
    if (look.font >= 0)
        format.setFont(m_fonts[std::size_t(look.font)], QTextCharFormat::FontPropertiesAll);
    if (look.hidden) {
        format.setFontPointSize(hiddenPointSize);
        format.setProperty(hiddenSyntaxProperty, true);
    }
    if (look.collapsedFence)
        format.setProperty(collapsedCodeFenceProperty, true);
    if (look.hasForeground)
        format.setForeground(QColor::fromRgba(look.foreground));
    if (look.hasBackground && m_drawsBackgrounds)
        format.setBackground(QColor::fromRgba(look.background));
    if (look.strikethrough != 0)
        format.setFontStrikeOut(true);
    if (look.hidden) {
        format.setFontLetterSpacingType(QFont::PercentageSpacing);
        format.setFontLetterSpacing(hiddenLetterSpacingPercent);
    } else if (look.hasKern) {
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(look.kern);
    }
    format.setProperty(lookNumberProperty, ++m_looks);
    m_made.push_back(format);
    m_formats.insert(look, m_made.size() - 1);
    m_unadopted.append(m_made.size() - 1);
    return m_made.size() - 1;
}

// The document keeps its own copy of each format a layout is given and compares every later
// one with its copies property by property, unless it is that very copy: the made formats are
// swapped for the document's copies once they are there.
void TextStorageHighlighter::adoptFormats(const QList<QTextLayout::FormatRange> &applied) {
    for (const QTextLayout::FormatRange &range : applied) {
        const qsizetype made = qsizetype(range.format.intProperty(lookNumberProperty)) - m_firstMadeNumber;
        if (made < 0 || made >= qsizetype(m_made.size()) || !m_unadopted.removeOne(std::size_t(made)))
            continue;
        m_made[std::size_t(made)] = range.format;
        if (m_unadopted.isEmpty())
            return;
    }
}

void TextStorageHighlighter::setDrawsBackgrounds(bool draws) {
    if (draws != std::exchange(m_drawsBackgrounds, draws))
        forgetLooks();
}

QList<QTextLayout::FormatRange> TextStorageHighlighter::formatRanges(const QTextBlock &block) {
    QList<QTextLayout::FormatRange> ranges;
    const qsizetype start = block.position();
    m_storage.attributedString().forEachRun(TextRange(start, block.length() - 1),
                                            [&](const AttributedString::Attributes &attributes, TextRange run) {
                                                if (!attributes.isEmpty())
                                                    appendRun(ranges, start, knownLook(attributes), attributes, run);
                                            });
    return ranges;
}

void TextStorageHighlighter::appendRun(QList<QTextLayout::FormatRange> &ranges, qsizetype blockStart,
                                       const KnownLook &recent, const AttributedString::Attributes &attributes,
                                       TextRange run) {
    // Neighbouring runs that differ only in what is not drawn make one range.
    const auto append = [&](qsizetype from, qsizetype length, const QTextCharFormat &look) {
        const int at = int(from - blockStart);
        if (!ranges.isEmpty() && ranges.last().start + ranges.last().length == at && ranges.last().format == look)
            ranges.last().length += int(length);
        else
            ranges.append(QTextLayout::FormatRange{at, int(length), look});
    };
    const QTextCharFormat look = m_made[recent.made];
    if (!recent.look.hidden) {
        append(run.location, run.length, look);
        return;
    }
    // Line breaks keep the shown look, so they still take their room.
    const QString &text = m_storage.attributedString().string();
    qsizetype from = run.location;
    for (qsizetype i = run.location; i <= run.upperBound(); ++i) {
        if (i < run.upperBound() && !isLineBreak(text.at(i)))
            continue;
        if (i > from)
            append(from, i - from, look);
        if (i < run.upperBound()) {
            AttributedString::Attributes shown = attributes;
            shown.remove(Key::concealedSyntaxHidden);
            append(i, 1, format(shown));
        }
        from = i + 1;
    }
}

void TextStorageHighlighter::redrawBlocks(const QTextBlock &first, const QTextBlock &last, Blocks blocks,
                                          QList<QTextBlock> *styledBlocks, bool *marked) {
    if (!first.isValid() || !last.isValid())
        return;
    refreshLinkColor();
    const AttributedString &mirror = m_storage.attributedString();
    // One walk over the runs of all the blocks: each block starts where the one before ends, and
    // a run is found once, not looked up again for every block.
    QTextBlock block = first;
    const qsizetype from = first.position();
    qsizetype start = from;
    QList<QTextLayout::FormatRange> ranges;
    bool styled = false;
    bool done = false;
    const auto finishBlock = [&] {
        if (styled && styledBlocks)
            styledBlocks->append(block);
        if (!ranges.isEmpty() || blocks == Blocks::drawn)
            block.layout()->setFormats(ranges);
        if (!ranges.isEmpty() && !m_unadopted.isEmpty())
            adoptFormats(block.layout()->formats());
        ranges.clear();
        styled = false;
        done = block == last;
        start += block.length();
        block = block.next();
        done = done || !block.isValid();
    };
    // The last block's line end too: an empty block's style is that of its line end.
    const qsizetype end = last.position() + last.length();
    mirror.forEachRun(TextRange(start, end - start), [&](const AttributedString::Attributes &attributes, TextRange run) {
        qsizetype at = run.location;
        while (!done && at < run.upperBound()) {
            const qsizetype textEnd = start + block.length() - 1;
            if (attributes.isEmpty()) {
                at = std::min(run.upperBound(), textEnd + 1);
            } else {
                const KnownLook &recent = knownLook(attributes);
                if (at == start)
                    styled = recent.paragraphStyled;
                if (marked && recent.marked)
                    *marked = true;
                const qsizetype pieceEnd = std::min(run.upperBound(), textEnd);
                if (pieceEnd > at)
                    appendRun(ranges, start, recent, attributes, TextRange(at, pieceEnd - at));
                at = std::min(run.upperBound(), textEnd + 1);
            }
            if (at > textEnd)
                finishBlock();
        }
    });
    // Blocks the runs did not reach: the document's last block, which has no line end.
    while (!done)
        finishBlock();
    // Blocks just made are laid out once, when the edit that made them ends.
    if (blocks == Blocks::drawn)
        document()->markContentsDirty(int(from), int(end - from));
}

void TextStorageHighlighter::highlightBlock(const QString &) {
    refreshLinkColor();
    for (const QTextLayout::FormatRange &range : formatRanges(currentBlock()))
        setFormat(range.start, range.length, range.format);
}
