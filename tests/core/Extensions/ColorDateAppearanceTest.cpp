/*
 * Checks small helpers for colours, dates and palettes against fixed values. The tag colour test
 * goes through process-wide state, the stored defaults and the dark flag, so it sets what it needs
 * and puts it back to a light, accent-free state; the other tests work on local values.
 */
#include "core/Extensions/AppearanceExtensions.h"
#include "core/Extensions/ColorExtensions.h"
#include "core/Extensions/DateExtensions.h"
#include "core/NamedColors.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"

#include <QGuiApplication>
#include <QTimeZone>

#include <gtest/gtest.h>

TEST(ColorExtensions, HexString) {
    struct Case {
        QColor color;
        const char *hex;
    };
    // Channels are clamped, then rounded: 1.5 becomes FF, -0.5 becomes 00, and 0.25 * 255 = 63.75
    // becomes 64, or 40 in hex. Alpha is dropped, and an invalid colour gives white.
    const Case cases[] = {
        {QColor(Qt::red), "#FF0000"},
        {QColor::fromRgbF(0.5f, 0.5f, 0.5f), "#808080"},
        {QColor(0x0a, 0xbc, 0xde), "#0ABCDE"},
        {QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.0f), "#FFFFFF"},
        {QColor::fromHsvF(0.0f, 1.0f, 1.0f), "#FF0000"},
        {QColor::fromCmykF(0.0f, 0.0f, 0.0f, 1.0f), "#000000"},
        {QColor::fromRgbF(1.5f, -0.5f, 0.25f), "#FF0040"},
        {QColor(), "#FFFFFF"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hexString(c.color), QString::fromLatin1(c.hex)) << c.hex;
}

TEST(ColorExtensions, TagColorIsTheAccentOnlyWhenOneWasChosen) {
    EXPECT_EQ(tagColor(true), QGuiApplication::palette().color(QPalette::Highlight));
    KeyValueStore &defaults = UserDefaultsManagement::shared();
    // This holds only while no accent colour is stored, so it must come before the setValue below.
    EXPECT_EQ(tagColor(), tagColor(false));
    defaults.setValue(QStringLiteral("AppleAccentColor"), 4); // any value of any kind counts
    EXPECT_EQ(tagColor(), tagColor(true));
    // The store is shared, so a value left behind would change tagColor() for later tests.
    defaults.remove(QStringLiteral("AppleAccentColor"));

    UserDataService::instance().setIsDark(false);
    EXPECT_EQ(tagColor(false), NamedColors::color(QStringLiteral("background_tag"), false).value());
    UserDataService::instance().setIsDark(true);
    EXPECT_EQ(tagColor(false), NamedColors::color(QStringLiteral("background_tag"), true).value());
    UserDataService::instance().setIsDark(false);
    // If both variants were equal, the checks above would pass even when the dark flag was
    // ignored.
    EXPECT_NE(*NamedColors::color(QStringLiteral("background_tag"), false),
              *NamedColors::color(QStringLiteral("background_tag"), true));
}

TEST(DateExtensions, ComparesAtWholeSeconds) {
    const QDate day(2024, 5, 17);
    const auto at = [&](int h, int m, int s, int ms) { return QDateTime(day, QTime(h, m, s, ms)); };

    // Both times cut to 10:00:00, so neither is greater; one millisecond across a second boundary,
    // as in the next check, is enough.
    EXPECT_FALSE(isGreaterThan(at(10, 0, 0, 900), at(10, 0, 0, 100)));
    EXPECT_TRUE(isGreaterThan(at(10, 0, 1, 0), at(10, 0, 0, 999)));
    EXPECT_FALSE(isGreaterThan(at(10, 0, 0, 999), at(10, 0, 1, 0)));
    EXPECT_FALSE(isGreaterThan(at(10, 0, 0, 0), at(10, 0, 0, 0)));
    // An invalid date on either side makes the answer false.
    EXPECT_FALSE(isGreaterThan(QDateTime(), at(10, 0, 0, 0)));
    EXPECT_FALSE(isGreaterThan(at(10, 0, 0, 0), QDateTime()));

    EXPECT_EQ(removeNanoseconds(at(10, 0, 0, 900)), at(10, 0, 0, 0));
    EXPECT_FALSE(removeNanoseconds(QDateTime()).has_value());
    // Before 1970 the fraction is still dropped toward the earlier second.
    const QDateTime old = QDateTime::fromMSecsSinceEpoch(-1500, QTimeZone::utc());
    // -1500 ms is 1.5 seconds before the epoch; plain integer division would cut toward zero and
    // give -1000.
    EXPECT_EQ(removeNanoseconds(old)->toMSecsSinceEpoch(), -2000);
}

TEST(DateExtensions, KeepsTheOffsetInTheRepeatedHour) {
    // 01:30 happens twice in Berlin on 2024-10-27; both instants must survive the cut.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    const qint64 firstPass = QDateTime(QDate(2024, 10, 26), QTime(23, 30, 0, 500), QTimeZone::utc()).toMSecsSinceEpoch();
    for (qint64 msecs : {firstPass, firstPass + 3600 * 1000}) {
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(msecs, berlin);
        EXPECT_EQ(removeNanoseconds(date)->toMSecsSinceEpoch(), msecs - 500);
    }
}

TEST(AppearanceExtensions, IsDark) {
    // Window and text colours are both set, so neither is left to the default palette of the
    // machine running the test.
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    light.setColor(QPalette::WindowText, Qt::black);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2D, 0x2D, 0x2D));
    dark.setColor(QPalette::WindowText, Qt::white);
    EXPECT_FALSE(isDark(light));
    EXPECT_TRUE(isDark(dark));
}
