#include "core/Extensions/Utf8Text.h"

#include <gtest/gtest.h>

// Every text reads back as it was given; only what UTF-8 cannot hold stays in UTF-16.
TEST(Utf8Text, ReadsBackAsGiven) {
    struct Case {
        QString text;
        bool utf8;
    } cases[] = {
        {QString(), false},
        {QStringLiteral("plain words"), true},
        {QStringLiteral("Zürich, crème brûlée, 東京 🚀"), true},
        // A byte order mark at the start is a character like any other.
        {QString(QChar(0xFEFF)) + QStringLiteral("marked"), true},
        {QStringLiteral("lone \xD800 high"), false},
        {QStringLiteral("lone low ") + QChar(0xDC00), false},
    };
    for (const Case &c : cases) {
        const Utf8Text kept(c.text);
        EXPECT_EQ(kept.toString(), c.text) << c.text.toStdString();
        EXPECT_EQ(kept.isEmpty(), c.text.isEmpty());
        EXPECT_EQ(!kept.utf8().isEmpty(), c.utf8) << c.text.toStdString();
    }
}
