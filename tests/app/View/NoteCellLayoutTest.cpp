/*
 * Checks the sizes, badges and lines of a note row as plain calculations, without making a widget.
 * Most tests run a table of cases through one function of NoteCellLayout and compare with numbers
 * worked out by hand, so a changed constant shows up in the rows it affects.
 */
#include "app/View/NoteCellLayout.h"
#include "core/Business/Project.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using RowNote = NoteCellLayout::RowNote;

TEST(NoteCellLayout, PreviewLinesAndMarginFollowSpacingAndLineHeight) {
    struct Case {
        int spacing, lineHeight;
        bool horizontal, hidePreview;
        int lines;
        std::optional<int> margin;
    };
    // In the worked rows, n lines take n * lineHeight + 3 * (n - 1), and the margin is half of
    // what the spacing leaves, cut to a whole number. Three lines of 11 take 39, and (60 - 39) / 2
    // = 10.5 gives 10.
    const Case cases[] = {
        {33, 14, false, false, 1, 9},  // 25 < 31: one line, (33 - 14) / 2 = 9.5 cut to 9
        {33, 11, false, false, 2, 4},  // 2 * 11 + 3 = 25 is not above 25
        {60, 11, false, false, 3, 10}, // 3 * 11 + 6 = 39 <= 52 < 53
        {25, 14, false, false, 1, 5},  // exactly one line and its spacing
        {33, 25, false, false, 0, 16}, // not even one line
        {0, 14, false, false, -1, 0},  // nothing, not even room
        {0, 14, true, false, 0, 0},    // horizontal layout
        {33, 14, false, true, 0, 16},  // "hidePreview": half the spacing
        {-5, 14, false, false, 1, std::nullopt}, // margins stay as they were
    };
    for (const Case &c : cases) {
        const auto style = NoteCellLayout::previewStyle(c.spacing, c.lineHeight, c.horizontal, c.hidePreview);
        // The inputs are printed with a failure, since the line number is the same for each row of
        // the table.
        EXPECT_EQ(style.lines, c.lines) << "spacing " << c.spacing << ", line " << c.lineHeight;
        EXPECT_EQ(style.margin, c.margin) << "spacing " << c.spacing << ", line " << c.lineHeight;
    }
}

TEST(NoteCellLayout, RowHeightsOverSettingsAndNotes) {
    struct Case {
        int spacing;
        bool horizontal, hideImages;
        std::optional<RowNote> note;
        int height;
    };
    // The flags stand for images, preview and title in this order, as the four samples show by
    // differing in them.
    const RowNote text{false, true, true};
    const RowNote imagesAndPreview{true, true, true};
    const RowNote imagesTitled{true, false, true};
    const RowNote imagesBare{true, false, false};
    // A row without thumbnails is the spacing plus 21: 33 gives 54, 0 gives 21 and -5 gives 16.
    // Horizontal layout and hidden thumbnails bring a note with images back to this height. A
    // title without a preview makes 96, which is 17 more than the 79 of the bare row.
    const Case cases[] = {
        {33, false, false, text, 54},
        {33, false, false, imagesAndPreview, 112},
        {33, false, false, imagesTitled, 96},
        {33, false, false, imagesBare, 79},
        {10, false, false, imagesAndPreview, 89}, // the spacing plus 79
        {10, false, false, imagesTitled, 96},     // whatever the spacing
        {0, false, false, text, 21},
        {0, true, false, imagesAndPreview, 21},   // horizontal layout
        {33, false, true, imagesAndPreview, 54},  // thumbnails hidden
        {33, false, false, std::nullopt, 54},     // a row past the end
        {-5, false, false, std::nullopt, 16},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NoteCellLayout::rowHeight(c.spacing, c.horizontal, c.hideImages, c.note), c.height)
            << "spacing " << c.spacing << ", expected " << c.height;
}

TEST(NoteCellLayout, BadgePublishedOverEncryptedOverPinned) {
    struct Case {
        bool published, encrypted, unlocked, pinned;
        bool shown;
        const char *symbol;
    };
    // Several flags are set at once in the upper rows, so each shows which one wins. The last row
    // still names the pin although nothing is shown, so the symbol alone does not tell whether to
    // draw a badge.
    const Case cases[] = {
        {true, true, false, true, true, "globe"},
        {false, true, false, true, true, "lock"},
        {false, true, true, false, true, "lock.open"},
        {false, false, false, true, true, "pin"},
        {false, false, false, false, false, "pin"},
    };
    for (const Case &c : cases) {
        const auto badge = NoteCellLayout::badge(c.published, c.encrypted, c.unlocked, c.pinned);
        EXPECT_EQ(badge.shown, c.shown) << c.symbol;
        EXPECT_EQ(badge.symbol, QString::fromLatin1(c.symbol));
    }
    // Drawn instead when the symbol cannot be: the globe's and the pin's own images; a lock
    // has none.
    EXPECT_EQ(NoteCellLayout::badge(true, false, false, false).fallback, QStringLiteral("web"));
    EXPECT_EQ(NoteCellLayout::badge(true, false, false, false).fallbackSize, 14);
    EXPECT_EQ(NoteCellLayout::badge(false, false, false, true).fallbackSize, 20);
    EXPECT_TRUE(NoteCellLayout::badge(false, true, false, false).fallback.isEmpty());
}

TEST(NoteCellLayout, FolderSymbolOnlyForTheSelectedFolderItself) {
    const auto folder = std::make_shared<Project>(QUrl::fromLocalFile(QStringLiteral("/tmp/a")));
    const auto other = std::make_shared<Project>(QUrl::fromLocalFile(QStringLiteral("/tmp/a")));
    EXPECT_TRUE(NoteCellLayout::isInSelectedFolder(true, folder.get(), folder.get()));
    EXPECT_FALSE(NoteCellLayout::isInSelectedFolder(false, folder.get(), folder.get()));
    // Another folder object, even for the same path, does not count.
    EXPECT_FALSE(NoteCellLayout::isInSelectedFolder(true, folder.get(), other.get()));
    // A missing folder never counts, not even when both are null and the pointers are therefore
    // equal.
    EXPECT_FALSE(NoteCellLayout::isInSelectedFolder(true, nullptr, folder.get()));
    EXPECT_FALSE(NoteCellLayout::isInSelectedFolder(true, nullptr, nullptr));
}

TEST(NoteCellLayout, SeparatorIsOneDevicePixelClearOfTheGutter) {
    // The line starts at 23 and is 38 narrower than the row, so 300 gives 262 and leaves 15 free
    // on the right. Its top is one unit above the lower edge at either pixel ratio, and its height
    // is 1 divided by the ratio.
    EXPECT_EQ(NoteCellLayout::separatorRect(QSizeF(300, 54), 1), QRectF(23, 53, 262, 1));
    EXPECT_EQ(NoteCellLayout::separatorRect(QSizeF(300, 54), 2), QRectF(23, 53, 262, 0.5));
    // Without a known pixel ratio, that of a 2x screen.
    EXPECT_EQ(NoteCellLayout::separatorRect(QSizeF(300, 54), 0), QRectF(23, 53, 262, 0.5));
    // 30 - 38 would be negative, so the width stops at 0.
    EXPECT_EQ(NoteCellLayout::separatorRect(QSizeF(30, 54), 1).width(), 0);
}
