/*
 * Tests reading, writing, listing and removing extended attributes on a real file, along with the
 * errors these calls throw. Each test starts from a fresh file made by the fixture, which skips
 * the test where the file system takes no user attributes.
 */
#include "platform/ExtendedAttributes.h"
#include "platform/PosixError.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace {

class ExtendedAttributesTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = TestEnvironment::makeTempDir() + QStringLiteral("/note.md");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text");
        file.close();
        // Tries the system call directly, so a file system without support leads to a skip and not
        // to a failure blamed on the wrapper. The probe is removed again because the first test
        // expects an empty list.
        if (::setxattr(QFile::encodeName(path).constData(), "user.probe", "", 0, 0) != 0)
            GTEST_SKIP() << "file system of the test home keeps no user attributes";
        ::removexattr(QFile::encodeName(path).constData(), "user.probe");
    }
    QString path;
};

} // namespace

TEST_F(ExtendedAttributesTest, RoundTripsInTheUserNamespace) {
    EXPECT_TRUE(ExtendedAttributes::list(path).isEmpty());

    ExtendedAttributes::set(path, QStringLiteral("es.quirn.hidden.dir"), "true");
    ExtendedAttributes::set(path, QStringLiteral("empty"), QByteArray());
    EXPECT_EQ(ExtendedAttributes::get(path, QStringLiteral("es.quirn.hidden.dir")), QByteArray("true"));

    // An attribute that exists with no value must come back empty but not null.
    const QByteArray empty = ExtendedAttributes::get(path, QStringLiteral("empty"));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());

    // Stored under the user namespace, listed without it.
    char raw[16] = {};
    // Reads past the wrapper to see the stored name; 4 is the length of "true", with no
    // terminating zero stored.
    EXPECT_EQ(::getxattr(QFile::encodeName(path).constData(), "user.es.quirn.hidden.dir", raw, sizeof raw), 4);
    QStringList names = ExtendedAttributes::list(path);
    // The system promises no order for the names, so they are sorted before comparing.
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("empty"), QStringLiteral("es.quirn.hidden.dir")}));

    // Replacing, binary values, removing.
    const QByteArray binary("\x00\x01\xff\x00", 4);
    ExtendedAttributes::set(path, QStringLiteral("empty"), binary);
    EXPECT_EQ(ExtendedAttributes::get(path, QStringLiteral("empty")), binary);
    ExtendedAttributes::remove(path, QStringLiteral("empty"));
    EXPECT_EQ(ExtendedAttributes::list(path), QStringList{QStringLiteral("es.quirn.hidden.dir")});
}

TEST_F(ExtendedAttributesTest, FailuresCarryErrnoAndItsText) {
    // Runs a call that has to throw and checks the code and both texts against the system's own
    // message. A call that returns normally is recorded as a failure.
    const auto expectError = [](int code, const auto &call) {
        try {
            call();
            ADD_FAILURE() << "no error for code " << code;
        } catch (const PosixError &error) {
            EXPECT_EQ(error.code(), code);
            EXPECT_STREQ(error.what(), std::strerror(code));
            EXPECT_EQ(error.localizedDescription(), QString::fromLocal8Bit(std::strerror(code)));
        }
    };
    const QString missing = path + QStringLiteral(".missing");
    // A missing attribute on an existing file gives ENODATA; the calls below use a missing file
    // and give ENOENT.
    expectError(ENODATA, [&] { ExtendedAttributes::get(path, QStringLiteral("absent")); });
    expectError(ENODATA, [&] { ExtendedAttributes::remove(path, QStringLiteral("absent")); });
    expectError(ENOENT, [&] { ExtendedAttributes::get(missing, QStringLiteral("x")); });
    expectError(ENOENT, [&] { ExtendedAttributes::set(missing, QStringLiteral("x"), "v"); });
    expectError(ENOENT, [&] { ExtendedAttributes::list(missing); });
}
