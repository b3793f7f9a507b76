#pragma once

#include "core/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextLayout>

#include <array>
#include <vector>
#include <optional>

class TextStorage;

// Draws the mirror's presentation attributes: each block's runs become formats of the block's
// layout, never of the document. Font, foreground and background colour, strikethrough, kern
// (absolute letter spacing after each character of the run) and link text in the colour "link".
//
// Hidden syntax (concealedSyntaxHidden) is drawn clear in its own font at 1 pt, its advances
// scaled to just below 0 % (percentage letter spacing), which gives its characters no advance
// at all: measured with QTextLine::cursorToX at body and heading sizes, bold, italic, on wrapped
// lines and between CJK characters, a hidden run starts and ends at the same x, the next
// character stands where it stands without the run, and the line keeps its height. A size near
// 0 pt would do the same, but no scalable font is found for it and the fallback may be a bitmap
// emoji font, far slower to lay out. A hit test on the run gives one of its ends; caret moves
// still step through its characters, which the caret's paragraph never hides. Line breaks
// inside a block are never hidden.
//
// The storage asks for every redraw, once per edit and after the edit's restyle; the formats go
// straight into the blocks' layouts, since a syntax highlighter's own pass costs about as much
// per block as the document spends taking the text. Its rehighlight calls draw the same.
class TextStorageHighlighter : public QSyntaxHighlighter {
public:
    // Marks on the formats for the editor's layout, which sees only the formats: a hidden run
    // does not count for its line's height, and a collapsed fence line is laid out 1 pt high.
    // Each look's format has a number of its own, never reused, so the layout can measure its
    // font once instead of making a font from the format for every line.
    enum FormatProperty {
        hiddenSyntaxProperty = QTextFormat::UserProperty + 64,
        collapsedCodeFenceProperty,
        lookNumberProperty,
    };

    // Made on an empty document, so nothing is scheduled.
    TextStorageHighlighter(const TextStorage &storage, QTextDocument *document);

    // What a run with these attributes looks like.
    QTextCharFormat format(const AttributedString::Attributes &attributes);
    // Off: background colours stay out of the formats, for a layout that fills them itself.
    void setDrawsBackgrounds(bool draws);

    // The formats of a block, from the mirror's runs over it.
    QList<QTextLayout::FormatRange> formatRanges(const QTextBlock &block);
    // Redraws the blocks from first through last and tells the layout once. Blocks just made
    // have no formats yet, so those left without any need not be touched; they are made inside
    // an edit block, whose end tells the layout.
    enum class Blocks { drawn, new_ };
    // Where asked, lists the blocks below the document's end whose first character carries a
    // paragraph style, and sets *marked where a run carries a search mark.
    void redrawBlocks(const QTextBlock &first, const QTextBlock &last, Blocks blocks = Blocks::drawn,
                      QList<QTextBlock> *styledBlocks = nullptr, bool *marked = nullptr);

protected:
    void highlightBlock(const QString &text) override;

private:
    // The attributes that decide a format, in a form cheap to compare and hash: the font is
    // its place among the fonts seen (none: -1), hashed and compared as a number.
    struct Look {
        int font = -1;
        QRgb foreground = 0;
        QRgb background = 0;
        double kern = 0;
        int strikethrough = 0;
        bool hasForeground = false;
        bool hasBackground = false;
        bool hasKern = false;
        bool hidden = false;
        bool collapsedFence = false;

        friend bool operator==(const Look &, const Look &) = default;
    };
    friend size_t qHash(const Look &look, size_t seed);

    struct KnownLook {
        AttributedString::Attributes attributes;
        Look look;
        bool paragraphStyled = false;
        bool marked = false;
        std::size_t made = 0;
    };
    // Valid until the next call.
    const KnownLook &knownLook(const AttributedString::Attributes &attributes);
    void forgetKnownLooks();

    // Sets *paragraphStyled where the attributes hold a paragraph style.
    Look lookOf(const AttributedString::Attributes &attributes, bool *paragraphStyled = nullptr);
    int fontNumber(const QFont &font);
    // Drops every cached look; only between redraws, when no look is in use.
    void forgetLooks();
    // Where the format of the look is among the made ones.
    std::size_t madeFormat(const Look &look);
    // Adds the ranges of a run of the block starting at blockStart, joined to the last one where
    // they look the same.
    void appendRun(QList<QTextLayout::FormatRange> &ranges, qsizetype blockStart, const KnownLook &recent,
                   const AttributedString::Attributes &attributes, TextRange run);
    void refreshLinkColor();
    void adoptFormats(const QList<QTextLayout::FormatRange> &applied);

    const TextStorage &m_storage;
    QColor m_linkColor;
    // Not default QFonts: making one asks the application for its font, under a lock.
    std::vector<QFont> m_fonts;
    std::size_t m_lastFont = 0;
    // Formats made, each with its look number, and where each look's is.
    std::vector<QTextCharFormat> m_made;
    int m_firstMadeNumber = 1;
    QHash<Look, std::size_t> m_formats;
    // The made formats the document has no copy of yet.
    QList<std::size_t> m_unadopted;
    // The looks of the attribute sets drawn, by the sets' identity (the address of a set's first
    // value, which stays its own while the set is kept here). Styling makes equal sets one, so
    // most runs of a long note share a few of them; only links, tags and attachments have sets
    // of their own.
    std::vector<KnownLook> m_knownLooks;
    QHash<const void *, std::size_t> m_knownIndex;
    struct LastKnown {
        const void *identity = nullptr;
        std::size_t index = 0;
    };
    std::array<LastKnown, 4> m_lastKnown;
    std::size_t m_nextLastKnown = 0;
    int m_looks = 0;
    bool m_drawsBackgrounds = true;
};
