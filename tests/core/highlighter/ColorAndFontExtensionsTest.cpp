/*
 * Checks the helpers that themes build on: reading colours from hex text, the label colour, and
 * choosing fonts by family and trait. The hex cases are a table run through one parameterised
 * test. The font tests depend on installed fonts, so checks that need a certain family run only
 * where that family exists.
 */
#include "core/highlighter/ColorExtensions.h"
#include "core/highlighter/FontExtensions.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {
struct HexCase {
    const char *text;
    int red, green, blue, alpha; // 0..255
};

class ColorFromHexTest : public testing::TestWithParam<HexCase> {};

TEST_P(ColorFromHexTest, ReadsComponents) {
    const HexCase &c = GetParam();
    const QColor color = colorFromHex(QString::fromUtf8(c.text));
    // The expected value is rounded to float first, to match the precision of the component read
    // from QColor; 0x24 gives float(36 / 255.0), about 0.1412. A plain double quotient could
    // differ by more than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(color.redF(), float(c.red / 255.0)) << c.text;
    EXPECT_DOUBLE_EQ(color.greenF(), float(c.green / 255.0)) << c.text;
    EXPECT_DOUBLE_EQ(color.blueF(), float(c.blue / 255.0)) << c.text;
    EXPECT_DOUBLE_EQ(color.alphaF(), float(c.alpha / 255.0)) << c.text;
}

// The length after trimming and dropping one "#" decides the form: six digits are opaque, eight
// carry alpha last. That is why "#zzzzzz" is opaque but "#zzzzzzzz" has alpha 0, taken from the
// number 0. "#12zzzz" reads as 0x000012, which puts 0x12 in blue. "0x123456" has eight characters
// but reads as 0x00123456, so red is 0x00 and alpha is 0x56.
INSTANTIATE_TEST_SUITE_P(Texts, ColorFromHexTest,
                         testing::Values(HexCase{"#24292e", 0x24, 0x29, 0x2e, 255},
                                         HexCase{"24292e", 0x24, 0x29, 0x2e, 255},
                                         HexCase{"  #24292e\n", 0x24, 0x29, 0x2e, 255},
                                         HexCase{"#24292E", 0x24, 0x29, 0x2e, 255},
                                         HexCase{"#F1F1F1", 0xf1, 0xf1, 0xf1, 255},
                                         HexCase{"#336699cc", 0x33, 0x66, 0x99, 0xcc},
                                         // wrong lengths give opaque black
                                         HexCase{"#fff", 0, 0, 0, 255},
                                         HexCase{"##24292e", 0, 0, 0, 255},
                                         HexCase{"", 0, 0, 0, 255},
                                         // no digits: the number stays 0
                                         HexCase{"#zzzzzz", 0, 0, 0, 255},
                                         HexCase{"#zzzzzzzz", 0, 0, 0, 0},
                                         // digits read before the first non-digit, right-aligned
                                         HexCase{"#12zzzz", 0, 0, 0x12, 255},
                                         // a scanner's "0x" prefix is read past
                                         HexCase{"0x123456", 0x00, 0x12, 0x34, 0x56}));

TEST(LabelColor, IsTheSameLightGrey) {
    const QColor grey = labelColor();
    // QColor stores components as 16-bit integers, so two thirds is only approximate; the
    // tolerance is wider than one such step.
    EXPECT_NEAR(grey.redF(), 2.0 / 3.0, 1e-4);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    EXPECT_EQ(grey.alpha(), 255);
    EXPECT_EQ(labelColor(), grey);
}

const QString serif = QStringLiteral("DejaVu Serif");       // has bold, italic and bold italic
const QString plainOnly = QStringLiteral("DejaVu Math TeX Gyre"); // one regular face only

TEST(WithTraits, ConvertsToTheFamilysFaces) {
    if (!QFontDatabase::hasFamily(serif))
        GTEST_SKIP() << "needs the DejaVu fonts";
    QFont base(serif);
    base.setPointSize(13);

    const QFont boldItalic = withTraits(base, FontTrait::bold | FontTrait::italic);
    // QFontInfo describes the face that was really matched, whereas QFont only repeats what was
    // asked for, so the family and traits are checked here.
    const QFontInfo info(boldItalic);
    EXPECT_EQ(info.family(), serif);
    EXPECT_TRUE(info.bold());
    EXPECT_TRUE(info.italic());
    EXPECT_EQ(boldItalic.pointSize(), 13);

    const QFont italic = withTraits(base, FontTrait::italic);
    EXPECT_TRUE(QFontInfo(italic).italic());
    EXPECT_FALSE(QFontInfo(italic).bold());

    EXPECT_EQ(withTraits(base, {}), base);
    // Traits other than italic and bold change nothing.
    EXPECT_EQ(withTraits(base, FontTraits::fromInt(0x20)), base);
}

// If the family has no bold face, the result equals the input, so not even the request for bold is
// left on the font.
TEST(WithTraits, FamilyWithoutTheFaceKeepsTheFont) {
    if (!QFontDatabase::hasFamily(plainOnly))
        GTEST_SKIP() << "needs the DejaVu fonts";
    QFont base(plainOnly);
    base.setPointSize(12);
    EXPECT_EQ(withTraits(base, FontTrait::bold), base);
}

TEST(FontNamed, MissingFamilyFallsBackToTheFixedWidthSystemFontAtTheSize) {
    const QFont missing = fontNamed(QStringLiteral("No Such Font Family 7f3a"), 16);
    EXPECT_EQ(missing.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(missing.pointSize(), 16);

    // A condition instead of a skip, so the fallback checks above count even without this family.
    if (QFontDatabase::hasFamily(serif)) {
        const QFont found = fontNamed(serif, 11);
        EXPECT_EQ(QFontInfo(found).family(), serif);
        EXPECT_EQ(found.pointSize(), 11);
    }
}
}
