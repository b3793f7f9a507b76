#include "core/Extensions/Graphemes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

namespace {
// The offset as a finder over the whole text gives it.
qsizetype wholeTextOffset(const QString &text, qsizetype index) {
    const QList<qsizetype> all = Graphemes::boundaries(text);
    if (index <= 0 || text.isEmpty())
        return 0;
    return index < all.size() ? all.at(index) : text.size();
}
}

// Offsets are found on a growing window at the text's start; they must be the whole text's,
// also where a window would end inside a cluster, a surrogate pair or a run of flags, and where
// a script with rules of its own further on changes boundaries before it (as the finder does
// with a CR LF pair once an Indic letter follows).
TEST(Graphemes, OffsetsAgreeWithTheWholeText) {
    QStringList fragments{"a", "b", " ", "\r\n", "\r", "\n", "e\u0301", "\u0301", "\u0301\u0301\u0301", "\U0001F600",
                       "\U0001F44D\U0001F3FD", "\u200D", "\U0001F468\u200D\U0001F469\u200D\U0001F467",
                       "\U0001F1E9", "\U0001F1EA", "\u1100", "\u1161", "\u11A8", "\uAC00", "\u2764\uFE0F",
                       "\u0915\u094D\u0937", "\U0001D400", "\u0E01\u0E34", "\u1780\u17D2\u1780", "\u0627\u0644"};
    fragments.append(QString(QChar(0xD83D))); // a lone high surrogate
    // Such a case: the finder splits the CR LF pair at the start once the Devanagari letter ends
    // the text; a window without the letter would not.
    const char16_t units[] = {0x0D, 0x0A, 0x20, 0xD83D, 0xDE00, 0xD83C, 0xDDE9, 0x2764, 0xFE0F,
                              0x0A, 0x0A, 0x200D, 0x0D, 0xD83D, 0xD83C, 0xDDE9, 0x0915};
    const QString split = QString::fromUtf16(units, std::size(units));
    EXPECT_EQ(Graphemes::offsetOf(split, 1), wholeTextOffset(split, 1));
    EXPECT_EQ(Graphemes::offsetOf(split.chopped(1), 1), 2);

    std::mt19937 random(251);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = int(random() % 700);
        // Some texts of one kind only, so that windows fall short and grow; some mostly ASCII,
        // where a character of another kind may join the one before it.
        const bool uniform = round % 4 == 0;
        const bool ascii = round % 4 == 1;
        const QString only = fragments.at(qsizetype(random() % fragments.size()));
        for (int i = 0; i < length; ++i) {
            if (ascii)
                text += random() % 40 == 0 ? fragments.at(qsizetype(random() % fragments.size())) : QString(QChar(char16_t(random() % 128)));
            else
                text += uniform ? only : fragments.at(qsizetype(random() % fragments.size()));
        }
        for (qsizetype index : {qsizetype(0), qsizetype(1), qsizetype(random() % 300), qsizetype(250), qsizetype(251),
                                qsizetype(random() % (text.size() + 2))})
            ASSERT_EQ(Graphemes::offsetOf(text, index), wholeTextOffset(text, index))
                << "round " << round << ", index " << index;
    }
}
