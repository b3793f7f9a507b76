/*
 * Pins the byte layout and the failure rules of PasswordEnvelope from outside. The tests encrypt
 * with one shared password, then check sizes, cut fields out at fixed offsets, damage single bytes
 * and compare the error kind that decrypt throws. The layout they rely on is a version byte, an
 * options byte, two 8-byte salts, a 16-byte IV, the ciphertext and a 32-byte HMAC at the end. The
 * last test exchanges files with a Python script, so a mistake made alike in encrypt and decrypt
 * still shows.
 */
#include "platform/PasswordEnvelope.h"
#include "platform/PasswordEnvelopeError.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using Kind = PasswordEnvelopeError::Kind;

namespace {

// Holds characters outside ASCII, so encrypt, decrypt and the Python script must agree on how the
// text becomes bytes.
const QString password = QStringLiteral("correct horse ✓ ünïcode");

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // bounded(256) gives 0 to 255, so zero bytes and bytes above 127 can occur too.
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// The reason decrypt refused the buffer, or nothing when it opened.
std::optional<Kind> failureOf(const QByteArray &envelope, const QString &pass = password) {
    // Only PasswordEnvelopeError becomes a value; another exception type passes through and fails
    // the calling test.
    try {
        PasswordEnvelope::decrypt(envelope, pass);
        return std::nullopt;
    } catch (const PasswordEnvelopeError &error) {
        return error.kind();
    }
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // A failed ASSERT returns from this helper only; the caller carries on with the failure
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    // A file that cannot be opened looks like an empty one, so callers check the script's exit
    // code before reading its output.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the independent Python implementation; returns its exit code.
int runPython(const QString &command, const QString &pass, const QString &in, const QString &out) {
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(QUIRNEL_SOURCE_DIR "/tests/support/password_envelope.py"), command,
                   pass, in, out});
    // After a timeout or a crash the exit code means nothing, so -1 is returned, which the
    // callers' comparison with 0 rejects.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "python3 did not run: " << process.errorString().toStdString();
        return -1;
    }
    // A non-zero exit is already a test failure here, so this helper suits only calls that are
    // expected to succeed.
    if (process.exitCode() != 0)
        ADD_FAILURE() << process.readAllStandardError().toStdString();
    return process.exitCode();
}

}

TEST(PasswordEnvelope, SizesFollowThePaddedBlockCountAndRoundTrip) {
    // Padding adds 1 to 16 bytes, so n bytes give 34 + 16 * (n / 16 + 1) + 32. For 15 that is 34 +
    // 16 + 32 = 82; 16 bytes fill a block and need a whole further one, giving 34 + 32 + 32 = 98.
    const struct {
        qsizetype plaintext;
        qsizetype envelope;
    } cases[] = {{0, 82}, {1, 82}, {15, 82}, {16, 98}, {17, 98}, {31, 98}, {32, 114}, {100000, 100082}};
    for (const auto &c : cases) {
        const QByteArray plaintext = randomBytes(c.plaintext);
        const QByteArray envelope = PasswordEnvelope::encrypt(plaintext, password);
        EXPECT_EQ(envelope.size(), c.envelope) << c.plaintext;
        EXPECT_EQ(envelope.at(0), 3);
        EXPECT_EQ(envelope.at(1), 1);
        EXPECT_EQ(PasswordEnvelope::decrypt(envelope, password), plaintext) << c.plaintext;
    }
}

TEST(PasswordEnvelope, SaltsAndIvAreFreshForEveryEnvelope) {
    const QByteArray plaintext("The same note, twice.");
    const QByteArray first = PasswordEnvelope::encrypt(plaintext, password);
    const QByteArray second = PasswordEnvelope::encrypt(plaintext, password);
    // The offsets below are worked out from the first envelope and used on both, so the sizes have
    // to match.
    ASSERT_EQ(first.size(), second.size());
    // Encryption salt, HMAC salt, IV; then ciphertext and HMAC, which differ as a consequence.
    const struct {
        qsizetype offset;
        qsizetype size;
    } fields[] = {{2, 8}, {10, 8}, {18, 16}, {34, first.size() - 34 - 32}, {first.size() - 32, 32}};
    for (const auto &field : fields)
        EXPECT_NE(first.mid(field.offset, field.size), second.mid(field.offset, field.size)) << field.offset;
    // Comparing two envelopes would not show one salt being used twice within the same envelope.
    EXPECT_NE(first.mid(2, 8), first.mid(10, 8));
}

TEST(PasswordEnvelope, EachFailureComesFromTheRightByte) {
    const QByteArray envelope = PasswordEnvelope::encrypt(QByteArray("Groceries: milk, eggs"), password);
    ASSERT_EQ(envelope.size(), 98);

    // Every single changed byte is caught: the first two by their checks, the rest by the HMAC.
    for (qsizetype i = 0; i < envelope.size(); ++i) {
        QByteArray damaged = envelope;
        // Flipping the lowest bit always changes the byte: version 3 becomes 2, options 1 becomes
        // 0.
        damaged[i] = char(damaged[i] ^ 0x01);
        const Kind expected = i == 0 ? Kind::wrongVersion
            : i == 1                 ? Kind::invalidCredentialKind
                                     : Kind::authenticationMismatch;
        EXPECT_EQ(failureOf(damaged), expected) << "byte " << i;
    }

    // The rows fix the order of the checks: version, a length of at least 34, options, HMAC. An
    // empty buffer already fails at the version. From 34 to 65 bytes the length check passes
    // although header and HMAC need 66, and the result is an authentication mismatch.
    const struct {
        const char *name;
        QByteArray buffer;
        Kind expected;
    } cases[] = {
        {"empty", QByteArray(), Kind::wrongVersion},
        {"version 2", QByteArray(1, 2) + envelope.mid(1), Kind::wrongVersion},
        {"20 bytes", envelope.left(20), Kind::messageTooShort},
        {"33 bytes", envelope.left(33), Kind::messageTooShort},
        // Short buffers are judged by length before the options byte.
        {"short with bad options", QByteArray("\x03\x00", 2) + QByteArray(10, 'x'), Kind::messageTooShort},
        {"header only", envelope.left(34), Kind::authenticationMismatch},
        {"header and a partial HMAC", envelope.left(34 + 31), Kind::authenticationMismatch},
        {"truncated by one", envelope.chopped(1), Kind::authenticationMismatch},
        {"one byte appended", envelope + QByteArray(1, '\0'), Kind::authenticationMismatch},
        {"options 0", envelope.left(1) + QByteArray(1, 0) + envelope.mid(2), Kind::invalidCredentialKind},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf(c.buffer), c.expected) << c.name;

    EXPECT_EQ(failureOf(envelope, QStringLiteral("correct horse")), Kind::authenticationMismatch);
    // Unlike encrypt, decrypt answers an empty password with the same kind as a wrong one, not
    // with std::invalid_argument.
    EXPECT_EQ(failureOf(envelope, QString()), Kind::authenticationMismatch);
    EXPECT_EQ(failureOf(envelope), std::nullopt);
    EXPECT_STREQ(PasswordEnvelopeError(Kind::authenticationMismatch).what(), "Authentication mismatch");
}

TEST(PasswordEnvelope, RefusesToEncryptWithAnEmptyPassword) {
    EXPECT_THROW(PasswordEnvelope::encrypt(QByteArray("secret"), QString()), std::invalid_argument);
}

TEST(PasswordEnvelope, EnvelopesCrossToAndFromAnIndependentImplementation) {
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("envelope"));
    for (const qsizetype size : {0, 15, 16, 5000}) {
        SCOPED_TRACE(size);
        const QByteArray plaintext = randomBytes(size);
        const QString plain = dir + QStringLiteral("/plain");
        const QString ours = dir + QStringLiteral("/ours.etp");
        const QString theirs = dir + QStringLiteral("/theirs.etp");
        const QString opened = dir + QStringLiteral("/opened");

        writeFile(ours, PasswordEnvelope::encrypt(plaintext, password));
        ASSERT_EQ(runPython(QStringLiteral("decrypt"), password, ours, opened), 0);
        EXPECT_EQ(readFile(opened), plaintext);

        writeFile(plain, plaintext);
        ASSERT_EQ(runPython(QStringLiteral("encrypt"), password, plain, theirs), 0);
        const QByteArray envelope = readFile(theirs);
        // The size formula again, shortened: 5000 bytes give 82 + 16 * 312 = 5074.
        EXPECT_EQ(envelope.size(), 82 + 16 * (size / 16));
        EXPECT_EQ(PasswordEnvelope::decrypt(envelope, password), plaintext);
        EXPECT_EQ(failureOf(envelope, QStringLiteral("wrong")), Kind::authenticationMismatch);
    }
}
