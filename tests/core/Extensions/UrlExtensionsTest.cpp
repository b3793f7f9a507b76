/*
 * Exercises URL helpers on real files in temporary directories and on URLs alone. The hidden
 * marker is an extended attribute, so its test first probes whether the file system keeps such
 * attributes and skips itself if not. Questions about a missing file are answered with false, zero
 * or no value, whereas reading a missing attribute throws a PosixError.
 */
#include "core/Extensions/UrlExtensions.h"
#include "platform/PosixError.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace {

// Support depends on the file system, so it is found out by writing an attribute. The probe is
// removed again because the test later expects the folder to list exactly one attribute.
bool userAttributesWork(const QString &path) {
    const QByteArray file = QFile::encodeName(path);
    if (::setxattr(file.constData(), "user.probe", "", 0, 0) != 0)
        return false;
    ::removexattr(file.constData(), "user.probe");
    return true;
}

// The QFile is closed when it goes out of scope, which writes out its buffer, so the caller finds
// the full content on disk.
QUrl makeFile(const QString &dir, const QString &name, const QByteArray &content) {
    QFile file(dir + QLatin1Char('/') + name);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return QUrl::fromLocalFile(file.fileName());
}

} // namespace

TEST(UrlExtensions, HiddenMarkerReadsOnlyTheExactWords) {
    const QUrl folder = QUrl::fromLocalFile(TestEnvironment::makeTempDir());
    if (!userAttributesWork(folder.toLocalFile()))
        GTEST_SKIP() << "file system of the test home keeps no user attributes";

    // Without the attribute the folder is neither hidden nor marked as shown, so the two functions
    // are not opposites of each other.
    EXPECT_FALSE(isHidden(folder));
    EXPECT_FALSE(hasNonHiddenBit(folder));

    struct Case {
        QByteArray value;
        bool hidden;
        bool shown;
    };
    // The value has to match byte for byte. Another letter case, a trailing blank or a line break
    // makes it count as no marker at all, with both answers false.
    const Case cases[] = {
        {"true", true, false},   {"false", false, true},  {"TRUE", false, false},
        {"true ", false, false}, {"true\n", false, false}, {"", false, false},
        {"\xff", false, false},
    };
    for (const Case &c : cases) {
        // Each round overwrites the same attribute, so no value carries over into the next.
        setExtendedAttribute(folder, c.value, ExtendedAttributeName::hiddenDirectory);
        EXPECT_EQ(isHidden(folder), c.hidden) << c.value.toStdString();
        EXPECT_EQ(hasNonHiddenBit(folder), c.shown) << c.value.toStdString();
    }

    // Stored in the user namespace under the program's name.
    char raw[8] = {};
    setExtendedAttribute(folder, "true", ExtendedAttributeName::hiddenDirectory);
    // The expected 4 is the length of "true": the value is stored without a terminating zero.
    EXPECT_EQ(::getxattr(QFile::encodeName(folder.toLocalFile()).constData(), "user.es.quirn.hidden.dir", raw,
                         sizeof raw),
              4);
    // Names are listed without the "user." prefix that the raw call above needs.
    EXPECT_EQ(listExtendedAttributes(folder), QStringList{QStringLiteral("es.quirn.hidden.dir")});

    removeExtendedAttribute(folder, ExtendedAttributeName::hiddenDirectory);
    try {
        // The attribute was just removed, so this call has to throw; the line after it runs only
        // if it does not.
        extendedAttribute(folder, ExtendedAttributeName::hiddenDirectory);
        ADD_FAILURE() << "missing attribute read without error";
    } catch (const PosixError &error) {
        // ENODATA is what Linux reports for a missing attribute, and the exception carries both
        // the code and its plain system text.
        EXPECT_EQ(error.code(), ENODATA);
        EXPECT_STREQ(error.what(), std::strerror(ENODATA));
    }

    const QUrl missing = QUrl::fromLocalFile(folder.toLocalFile() + QStringLiteral("/missing"));
    EXPECT_FALSE(isHidden(missing));
    EXPECT_FALSE(hasNonHiddenBit(missing));
}

TEST(UrlExtensions, MimeTypesAndVideoComeFromTheExtensionOnly) {
    const QString dir = TestEnvironment::makeTempDir();
    // Content that looks like something else must not matter.
    const QUrl pngNamedMd = makeFile(dir, QStringLiteral("image.md"), "\x89PNG\r\n\x1a\n");
    const QUrl markdownNoExtension = makeFile(dir, QStringLiteral("README"), "# Title\n");
    // Only the last suffix counts: here that is tmp1234, which has no known type, and the .md
    // before it does not help.
    const QUrl tempSave = makeFile(dir, QStringLiteral("note.md.tmp1234"), "# Title\n");

    EXPECT_EQ(mimeType(pngNamedMd), QStringLiteral("text/markdown"));
    EXPECT_EQ(mimeType(markdownNoExtension), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(mimeType(tempSave), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(mimeType(QUrl::fromLocalFile(QStringLiteral("/x/a.qqunknownzz"))),
              QStringLiteral("application/octet-stream"));
    // A name that only begins with a dot has no extension, so ".png" gets the fallback type, just
    // as ".mp4" below is no video.
    EXPECT_EQ(mimeType(QUrl::fromLocalFile(QStringLiteral("/x/.png"))), QStringLiteral("application/octet-stream"));
    // The case of the extension does not matter. The paths under /x are not created here, since
    // the name alone decides.
    EXPECT_EQ(mimeType(QUrl::fromLocalFile(QStringLiteral("/x/a.PNG"))), QStringLiteral("image/png"));
    EXPECT_EQ(mimeType(QUrl::fromLocalFile(QStringLiteral("/x/a.jpg"))), QStringLiteral("image/jpeg"));
    EXPECT_EQ(mimeType(QUrl::fromLocalFile(QStringLiteral("/x/a.pdf"))), QStringLiteral("application/pdf"));

    for (const char *name : {"a.mp4", "a.MOV", "a.avi", "a.mpg", "a.m4v", "a.webm", "a.mkv"})
        EXPECT_TRUE(isVideo(QUrl::fromLocalFile(QStringLiteral("/x/") + QLatin1String(name)))) << name;
    for (const char *name : {"a.md", "a", "a.png", "a.mp3", "a.qqunknownzz", ".mp4"})
        EXPECT_FALSE(isVideo(QUrl::fromLocalFile(QStringLiteral("/x/") + QLatin1String(name)))) << name;
}

TEST(UrlExtensions, FileAttributesAndSize) {
    const QString dir = TestEnvironment::makeTempDir();
    const QUrl file = makeFile(dir, QStringLiteral("a.txt"), "12345");
    EXPECT_EQ(fileSize(file), 5u);
    // A missing file has size 0, just like an empty one; attributes() tells them apart by giving
    // no value.
    EXPECT_EQ(fileSize(QUrl::fromLocalFile(dir + QStringLiteral("/missing"))), 0u);
    EXPECT_FALSE(attributes(QUrl::fromLocalFile(dir + QStringLiteral("/missing"))).has_value());
    EXPECT_FALSE(attributes(QUrl(QStringLiteral("https://example.com/a.txt"))).has_value());

    const auto fileAttributes = attributes(file);
    // Must hold before the value is read through the arrow below.
    ASSERT_TRUE(fileAttributes.has_value());
    EXPECT_EQ(fileAttributes->type, FileAttributes::Type::regular);
    EXPECT_TRUE(fileAttributes->modificationDate.isValid());

    const auto dirAttributes = attributes(QUrl::fromLocalFile(dir));
    ASSERT_TRUE(dirAttributes.has_value());
    EXPECT_EQ(dirAttributes->type, FileAttributes::Type::directory);

    // A link is described as itself, not as its target.
    ASSERT_TRUE(QFile::link(file.toLocalFile(), dir + QStringLiteral("/link")));
    const auto linkAttributes = attributes(QUrl::fromLocalFile(dir + QStringLiteral("/link")));
    ASSERT_TRUE(linkAttributes.has_value());
    EXPECT_EQ(linkAttributes->type, FileAttributes::Type::symbolicLink);
}

TEST(UrlExtensions, QueryItemValue) {
    struct Case {
        const char *url;
        const char *name;
        std::optional<QString> value;
    };
    // A name without "=" gives no value, while "flag=" gives an empty one. The first of several
    // equal names wins, and names are case-sensitive. Percent codes are decoded only after the
    // query is split, so a%26b%3Dc arrives as a&b=c instead of breaking at the &. Names are
    // decoded as well, and a plus sign stays a plus.
    const Case cases[] = {
        {"quirnel://find?id=first&id=second", "id", QStringLiteral("first")},
        {"quirnel://find?flag&id=1", "flag", std::nullopt},
        {"quirnel://find?flag=&id=1", "flag", QString()},
        {"quirnel://find?id=1", "missing", std::nullopt},
        {"quirnel://find", "id", std::nullopt},
        {"quirnel://find?", "id", std::nullopt},
        {"quirnel://new?title=a%26b%3Dc&txt=x", "title", QStringLiteral("a&b=c")},
        {"quirnel://new?txt=%E2%9C%93%20done", "txt", QStringLiteral("\u2713 done")},
        {"quirnel://new?txt=a+b", "txt", QStringLiteral("a+b")},
        {"quirnel://new?ID=1", "id", std::nullopt},
        {"quirnel://new?t%69tle=x", "title", QStringLiteral("x")},
    };
    for (const Case &c : cases) {
        const auto value = queryItemValue(QUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.name));
        EXPECT_EQ(value, c.value) << c.url;
    }
    // The bracket is never closed, so the URL is invalid and has no query items.
    EXPECT_FALSE(queryItemValue(QUrl(QStringLiteral("http://[bad")), QStringLiteral("id")).has_value());
}
