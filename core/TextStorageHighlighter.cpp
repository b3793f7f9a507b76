#include "core/TextStorageHighlighter.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/NamedColors.h"
#include "core/TextStorage.h"

#include <QTextBlock>

#include <utility>

namespace Key = AttributedStringKey;

namespace {
// Distinct looks are few; the cap only guards against a text that makes endless ones.
constexpr qsizetype maximumCachedFormats = 4096;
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
    return qHashMulti(seed, look.font ? qHash(*look.font) : 0, look.foreground, look.background, look.kern,
                      look.strikethrough, look.hasForeground, look.hasBackground, look.hasKern, look.hidden,
                      look.collapsedFence);
}

TextStorageHighlighter::TextStorageHighlighter(const TextStorage &storage, QTextDocument *document)
    : QSyntaxHighlighter(document), m_storage(storage) {}

// One walk over the run's attributes: they are looked at for every run of every block.
TextStorageHighlighter::Look TextStorageHighlighter::lookOf(const AttributedString::Attributes &attributes,
                                                            bool *paragraphStyled) const {
    Look look;
    bool link = false;
    bool hidden = false;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const QString &key = it.key();
        const QVariant &value = it.value();
        if (key == Key::font) {
            if (value.metaType() == QMetaType::fromType<QFont>())
                look.font = value.value<QFont>();
        } else if (key == Key::foregroundColor) {
            if (value.canConvert<QColor>()) {
                look.foreground = value.value<QColor>().rgba();
                look.hasForeground = true;
            }
        } else if (key == Key::backgroundColor) {
            if (value.canConvert<QColor>()) {
                look.background = value.value<QColor>().rgba();
                look.hasBackground = true;
            }
        } else if (key == Key::kern) {
            look.kern = value.toDouble();
            look.hasKern = true;
        } else if (key == Key::strikethrough) {
            look.strikethrough = value.toInt();
        } else if (key == Key::link) {
            link = true;
        } else if (key == Key::concealedSyntaxHidden) {
            hidden = value.toBool();
        } else if (key == Key::collapsedCodeFence) {
            look.collapsedFence = value.toBool();
        } else if (paragraphStyled && key == Key::paragraphStyle) {
            *paragraphStyled = true;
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

void TextStorageHighlighter::refreshLinkColor() {
    m_linkColor = NamedColors::color(QStringLiteral("link")).value_or(QColor(Qt::blue));
    m_recent = {};
}

// Runs cut from one another by edits elsewhere still share their attribute set: the looks of
// the last few sets are kept with them, so such a run is not looked at again.
const TextStorageHighlighter::RecentLook &TextStorageHighlighter::recentLook(const AttributedString::Attributes &attributes) {
    for (const RecentLook &recent : m_recent) {
        if (recent.made && recent.attributes.isSharedWith(attributes))
            return recent;
    }
    RecentLook &made = m_recent[m_nextRecent];
    m_nextRecent = (m_nextRecent + 1) % m_recent.size();
    made.paragraphStyled = false;
    made.look = lookOf(attributes, &made.paragraphStyled);
    made.format = format(made.look);
    made.attributes = attributes;
    made.made = true;
    return made;
}

QTextCharFormat TextStorageHighlighter::format(const AttributedString::Attributes &attributes) {
    return format(lookOf(attributes));
}

QTextCharFormat TextStorageHighlighter::format(const Look &look) {
    const auto cached = m_formats.constFind(look);
    if (cached != m_formats.constEnd())
        return *cached;

    QTextCharFormat format;
    if (look.font)
        format.setFont(*look.font, QTextCharFormat::FontPropertiesAll);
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
    if (m_formats.size() >= maximumCachedFormats)
        m_formats.clear();
    m_formats.insert(look, format);
    return format;
}

void TextStorageHighlighter::setDrawsBackgrounds(bool draws) {
    if (draws != std::exchange(m_drawsBackgrounds, draws)) {
        m_formats.clear();
        m_recent = {};
    }
}

QList<QTextLayout::FormatRange> TextStorageHighlighter::formatRanges(const QTextBlock &block) {
    return formatRanges(block, block.position(), nullptr);
}

QList<QTextLayout::FormatRange> TextStorageHighlighter::formatRanges(const QTextBlock &block, qsizetype start,
                                                                     bool *styled) {
    QList<QTextLayout::FormatRange> ranges;
    const AttributedString &mirror = m_storage.attributedString();
    if (styled) {
        // The first run tells while its attributes are walked below; an empty block has none.
        *styled = block.length() <= 1 && start < mirror.length() &&
                  mirror.attributes(start).contains(Key::paragraphStyle);
    }
    // Neighbouring runs that differ only in what is not drawn make one range.
    const auto append = [&](qsizetype from, qsizetype length, const QTextCharFormat &look) {
        const int at = int(from - start);
        if (!ranges.isEmpty() && ranges.last().start + ranges.last().length == at && ranges.last().format == look)
            ranges.last().length += int(length);
        else
            ranges.append(QTextLayout::FormatRange{at, int(length), look});
    };
    mirror.forEachRun(TextRange(start, block.length() - 1), [&](const AttributedString::Attributes &attributes,
                                                                 TextRange run) {
        if (attributes.isEmpty())
            return;
        const RecentLook &recent = recentLook(attributes);
        if (styled && run.location == start)
            *styled = recent.paragraphStyled;
        const QTextCharFormat look = recent.format;
        if (recent.look.hidden) {
            // Line breaks keep the shown look, so they still take their room.
            const QString &text = mirror.string();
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
            return;
        }
        append(run.location, run.length, look);
    });
    return ranges;
}

void TextStorageHighlighter::redrawBlocks(const QTextBlock &first, const QTextBlock &last, Blocks blocks,
                                          QList<QTextBlock> *styledBlocks) {
    if (!first.isValid() || !last.isValid())
        return;
    refreshLinkColor();
    // Each block starts where the one before ends: cheaper than asking the document each time.
    qsizetype start = first.position();
    for (QTextBlock block = first; block.isValid(); start += block.length(), block = block.next()) {
        bool styled = false;
        QList<QTextLayout::FormatRange> ranges = formatRanges(block, start, styledBlocks ? &styled : nullptr);
        if (styled)
            styledBlocks->append(block);
        if (!ranges.isEmpty() || blocks == Blocks::drawn)
            block.layout()->setFormats(ranges);
        if (block == last)
            break;
    }
    document()->markContentsDirty(first.position(), last.position() + last.length() - first.position());
}

void TextStorageHighlighter::highlightBlock(const QString &) {
    refreshLinkColor();
    for (const QTextLayout::FormatRange &range : formatRanges(currentBlock()))
        setFormat(range.start, range.length, range.format);
}
