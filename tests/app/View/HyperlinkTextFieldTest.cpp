/*
 * Checks which addresses a link label accepts, and that clicking it opens an accepted one and
 * ignores the rest.
 */
#include "app/View/HyperlinkTextField.h"
#include "tests/support/OpenedUrls.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(HyperlinkTextField, OpensWebAndMailAddressesOnly) {
    for (const char *address : {"https://example.org/a", "http://example.org", "mailto:me@example.org"})
        EXPECT_TRUE(HyperlinkTextField::isOpenable(QUrl(QString::fromLatin1(address)))) << address;
    for (const char *address : {"file:///etc/passwd", "javascript:alert(1)", "quirnel://goto/x", "", "/tmp/x"})
        EXPECT_FALSE(HyperlinkTextField::isOpenable(QUrl(QString::fromLatin1(address)))) << address;

    // The file scheme is listed too, so a file address opened by mistake would turn up in the list
    // compared at the end.
    const OpenedUrls opened({QStringLiteral("https"), QStringLiteral("file")});
    HyperlinkTextField link(QStringLiteral("Site"));
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(Qt::blue));
    link.show();
    link.setHref(QStringLiteral("https://example.org/help"));
    QTest::mouseClick(&link, Qt::LeftButton);
    link.setHref(QStringLiteral("file:///etc/passwd"));
    QTest::mouseClick(&link, Qt::LeftButton);
    link.setHref(QStringLiteral("not a url at all ::"));
    QTest::mouseClick(&link, Qt::LeftButton);
    // Three clicks, one entry: the file address and the plain text must add none.
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://example.org/help"))});
}
