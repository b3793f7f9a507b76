/*
 * Pins how the leading bytes of some data select an ImageFormat, and how that format turns into a
 * file extension. One table of byte strings goes through both imageFormatGet and getFileType,
 * which must agree on each row. The remaining tests check the text code of the formats and the
 * file name that build puts into the attachment URL.
 */
#include "core/Business/ImageFormat.h"
#include "core/Extensions/DataFileType.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    QByteArray bytes;
    ImageFormat expected;
};

// The explicit lengths keep the zero byte, at which a QByteArray made from a bare C string would
// end.
QByteArray riff(const char *form) {
    return QByteArray("RIFF", 4) + QByteArray("\x24\x80\xFF\x00", 4) + QByteArray(form, 4);
}

// The length field says 0x18, which is 24, but only 12 bytes are supplied, so the brand has to be
// recognised without the whole box.
QByteArray isoBrand(const char *brand) {
    return QByteArray("\x00\x00\x00\x18", 4) + QByteArray("ftyp", 4) + QByteArray(brand, 4);
}

class ImageFormatTable : public ::testing::TestWithParam<Case> {};

TEST_P(ImageFormatTable, FirstBytesName) {
    EXPECT_EQ(imageFormatGet(GetParam().bytes), GetParam().expected);
    EXPECT_EQ(getFileType(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, ImageFormatTable,
    ::testing::Values(
        Case{"png", QByteArray("\x89PNG\r\n\x1a\n", 8), ImageFormat::png},
        Case{"pngFirstByteOnly", QByteArray("\x89", 1), ImageFormat::png},
        Case{"jpeg", QByteArray("\xFF\xD8\xFF\xE0", 4), ImageFormat::jpg},
        Case{"gif", QByteArray("GIF89a"), ImageFormat::gif},
        Case{"textStartingWithG", QByteArray("Groceries: milk"), ImageFormat::gif},
        Case{"tiffIntel", QByteArray("II*\0", 4), ImageFormat::tiff},
        Case{"tiffMotorola", QByteArray("MM\0*\0\0\0\x08", 8), ImageFormat::tiff},
        Case{"textStartingWithM", QByteArray("Meeting notes"), ImageFormat::unknown},
        Case{"textStartingWithI", QByteArray("Ideas"), ImageFormat::unknown},
        Case{"tiffByteOrderSwapped", QByteArray("II\0*", 4), ImageFormat::unknown},
        Case{"tiffCut", QByteArray("MM\0", 3), ImageFormat::unknown},
        Case{"webpWithHighSizeBytes", riff("WEBP"), ImageFormat::webp},
        Case{"riffWave", riff("WAVE"), ImageFormat::unknown},
        Case{"riffElevenBytes", riff("WEBP").left(11), ImageFormat::unknown},
        Case{"heic", isoBrand("heic"), ImageFormat::heic},
        Case{"heix", isoBrand("heix"), ImageFormat::heic},
        Case{"hevc", isoBrand("hevc"), ImageFormat::heic},
        Case{"hevx", isoBrand("hevx"), ImageFormat::heic},
        Case{"mif1", isoBrand("mif1"), ImageFormat::unknown},
        Case{"avif", isoBrand("avif"), ImageFormat::unknown},
        Case{"isoShort", isoBrand("heic").left(11), ImageFormat::unknown},
        Case{"pdf", QByteArray("%PDF-1.7"), ImageFormat::unknown},
        Case{"empty", QByteArray(), ImageFormat::unknown}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(ImageFormatCode, IsTheStoredExtension) {
    // An unrecognised format has a code as well, and that word ends up as the extension of unnamed
    // data in the attachment test below.
    const std::pair<ImageFormat, const char *> codes[] = {
        {ImageFormat::png, "png"},   {ImageFormat::jpg, "jpg"},   {ImageFormat::gif, "gif"},
        {ImageFormat::tiff, "tiff"}, {ImageFormat::webp, "webp"}, {ImageFormat::heic, "heic"},
        {ImageFormat::unknown, "unknown"}};
    for (const auto &[format, code] : codes)
        EXPECT_EQ(rawValue(format), QString::fromLatin1(code));
}

}

#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/AttributedStringKey.h"

namespace {

TEST(ImageFormatCode, NamesUnnamedPastedData) {
    const auto extensionOf = [](const QByteArray &bytes) {
        // Section -1 is the part after the last dot; a name without a dot would come back whole.
        return build(bytes).attribute(AttributedStringKey::attachmentUrl, 0).toUrl().fileName().section(u'.', -1);
    };
    EXPECT_EQ(extensionOf(QByteArray("GIF89a")), QStringLiteral("gif"));
    EXPECT_EQ(extensionOf(QByteArray("%PDF")), QStringLiteral("unknown"));
    // A given name wins over the detected format, so GIF bytes called a.txt keep their txt
    // extension.
    EXPECT_EQ(build(QByteArray("GIF89a"), QStringLiteral("a.txt")).attribute(AttributedStringKey::attachmentUrl, 0)
                  .toUrl().fileName(),
              QStringLiteral("a.txt"));
}

}
