/*
 * Pins the exact bytes of a multipart form body built from text fields and files on disk, and the
 * shape of the boundary that separates its parts. The tests write small files into a temporary
 * folder and pass their URLs to the builder. The result is then compared byte for byte, or split
 * by a parser so that single parts can be checked. The file bytes go into the body itself, so a
 * file that cannot be read has to end in an exception instead of a partial body.
 */
#include "core/Business/MultipartBody.h"
#include "core/TextError.h"
#include "tests/core/Business/NoteTestSupport.h"
#include "tests/support/MultipartParts.h"
#include "tests/support/TestEnvironment.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QUrl fixture(const QString &folder, const QString &name, const QByteArray &bytes) {
    NoteTestSupport::writeFile(folder + u'/' + name, bytes);
    return QUrl::fromLocalFile(folder + u'/' + name);
}

}

TEST(MultipartBody, FieldsThenFilesInListOrderEachClosedByCrLf) {
    const QString folder = TestEnvironment::makeTempDir();
    const QUrl map = fixture(folder, QStringLiteral("map.png"), "PNG1");
    // An extension with no known type, which has to fall back to application/octet-stream.
    const QUrl odd = fixture(folder, QStringLiteral("notes.qqq9"), "odd");
    const QUrl page = fixture(folder, QStringLiteral("index.html"), "<p>Hi</p>");
    const QUrl archive = fixture(folder, QStringLiteral("Trip.zip"), "PK");

    // The same file is listed twice on purpose: parts are numbered by list position, so it appears
    // as entity_1 and again as entity_3. Passing the boundary in keeps the result the same on each
    // run.
    const QByteArray body = MultipartBody::createBody({{QStringLiteral("key"), QStringLiteral("k1")},
                                                       {QStringLiteral("note_id"), QStringLiteral("n1")}},
                                                      {map, odd, map, page, archive}, QStringLiteral("Boundary-TEST"));
    // The content type follows the file name, not the bytes: "PNG1" has no PNG signature and still
    // goes out as image/png.
    const QByteArray expected =
        "--Boundary-TEST\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\nk1\r\n"
        "--Boundary-TEST\r\nContent-Disposition: form-data; name=\"note_id\"\r\n\r\nn1\r\n"
        "--Boundary-TEST\r\nContent-Disposition: form-data; name=\"entity_1\"; filename=\"map.png\"\r\n"
        "Content-Type: image/png\r\n\r\nPNG1\r\n"
        "--Boundary-TEST\r\nContent-Disposition: form-data; name=\"entity_2\"; filename=\"notes.qqq9\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\nodd\r\n"
        "--Boundary-TEST\r\nContent-Disposition: form-data; name=\"entity_3\"; filename=\"map.png\"\r\n"
        "Content-Type: image/png\r\n\r\nPNG1\r\n"
        "--Boundary-TEST\r\nContent-Disposition: form-data; name=\"entity_4\"; filename=\"index.html\"\r\n"
        "Content-Type: text/html\r\n\r\n<p>Hi</p>\r\n"
        "--Boundary-TEST\r\nContent-Disposition: form-data; name=\"entity_5\"; filename=\"Trip.zip\"\r\n"
        "Content-Type: application/zip\r\n\r\nPK\r\n"
        "--Boundary-TEST--\r\n";
    EXPECT_EQ(body, expected);

    // Without fields or files only the closing line is left.
    EXPECT_EQ(MultipartBody::createBody({}, {}, QStringLiteral("B")), QByteArray("--B--\r\n"));
}

TEST(MultipartBody, QuotesAndLineBreaksInNamesCannotBreakTheirPart) {
    const QString folder = TestEnvironment::makeTempDir();
    const QUrl quote = fixture(folder, QStringLiteral("a\"b.png"), "one");
    const QUrl lineFeed = fixture(folder, QStringLiteral("line\nfeed\r.png"), "two");
    const QByteArray body = MultipartBody::createBody({{QStringLiteral("na\"me"), QStringLiteral("v")}}, {quote, lineFeed},
                                                      QStringLiteral("Boundary-X"));

    const auto parts = parseMultipart(body, "Boundary-X");
    // Stops here if the body does not parse, because the checks below dereference the result and
    // index into it.
    ASSERT_TRUE(parts) << body.toStdString();
    ASSERT_EQ(parts->size(), 3);
    EXPECT_EQ(parts->at(0).name, "na%22me");
    // A raw quote would end the quoted value early, and a raw line break would start a new header
    // line. So they are written as percent codes: the quote as %22, line feed as %0A and carriage
    // return as %0D.
    EXPECT_EQ(parts->at(1).filename, QByteArray("a%22b.png"));
    EXPECT_EQ(parts->at(1).data, "one");
    EXPECT_EQ(parts->at(2).filename, QByteArray("line%0Afeed%0D.png"));
    EXPECT_EQ(parts->at(2).data, "two");
    // Ordinary names are written as they are.
    EXPECT_EQ(MultipartBody::quotedName(QStringLiteral("Café notes.png")), QStringLiteral("Café notes.png").toUtf8());
}

TEST(MultipartBody, AFileThatCannotBeReadMakesNoBody) {
    const QString folder = TestEnvironment::makeTempDir();
    const QUrl present = fixture(folder, QStringLiteral("here.png"), "x");
    const QUrl missing = QUrl::fromLocalFile(folder + QStringLiteral("/gone.png"));
    // The first file is readable, so the failure comes with one good file already in the list. The
    // exception is caught by hand because its text must name the file that failed.
    try {
        (void)MultipartBody::createBody({{QStringLiteral("key"), QStringLiteral("k")}}, {present, missing}, QStringLiteral("B"));
        FAIL() << "a body was made";
    } catch (const TextError &error) {
        EXPECT_TRUE(error.errorDescription().contains(QStringLiteral("gone.png"))) << error.what();
    }
    // A folder exists but has no bytes to read as a file, so it counts as unreadable too.
    EXPECT_THROW((void)MultipartBody::createBody({}, {QUrl::fromLocalFile(folder)}, QStringLiteral("B")), TextError);
}

TEST(MultipartBody, EachRequestGetsItsOwnUpperCaseBoundary) {
    // A UUID in groups of 8, 4, 4, 4 and 12 digits; a lower-case digit fails the match.
    static const QRegularExpression shape(
        QStringLiteral("^Boundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const QString first = MultipartBody::makeBoundary();
    EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, MultipartBody::makeBoundary());
}
