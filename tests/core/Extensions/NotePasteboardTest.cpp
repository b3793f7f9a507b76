/*
 * Checks that note URLs survive the trip through pasteboard data, and that other data gives no
 * result instead of a partial one.
 */
#include "core/Extensions/NotePasteboard.h"
#include "core/Extensions/PasteboardType.h"

#include <QMimeData>

#include <gtest/gtest.h>

TEST(NotePasteboard, RoundTripKeepsOrderAndOddNames) {
    // "#" and "?" would start a fragment or query if left unencoded, and b before a shows that
    // nothing is sorted.
    const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/lib/b note #1.md")),
                           QUrl::fromLocalFile(QStringLiteral("/lib/a/Ünïcode?.textbundle"))};
    QMimeData data;
    data.setData(PasteboardType::note, NotePasteboard::encode(urls));
    EXPECT_EQ(NotePasteboard::read(data), urls);
    // An empty array is a valid, empty list, distinct from no result.
    EXPECT_EQ(NotePasteboard::decode("[]"), QList<QUrl>());
}

TEST(NotePasteboard, AnythingElseReadsAsNoNotes) {
    // One bad entry rejects the whole list, as the last case shows.
    const QByteArray cases[] = {
        "",
        "not json",
        "{\"a\": 1}",
        "[1, 2]",
        "[\"https://example.com/x.md\"]",
        "[\"file:///lib/a.md\", 3]",
    };
    for (const QByteArray &payload : cases)
        EXPECT_FALSE(NotePasteboard::decode(payload).has_value()) << payload.constData();

    QMimeData foreign;
    foreign.setData(QStringLiteral("application/x-other"), "[\"file:///lib/a.md\"]");
    EXPECT_FALSE(NotePasteboard::read(foreign).has_value());
}
