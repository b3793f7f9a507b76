#pragma once

#include <QByteArray>
#include <QString>

// The password envelope around every encrypted pack. Its byte layout is fixed, so a pack
// written here opens in any other program that reads the format, and the other way round:
//   3, 1, encryption salt (8), HMAC salt (8), IV (16), AES-256-CBC ciphertext (PKCS#7),
//   HMAC-SHA256 over all of the above (32).
// Both keys come from PBKDF2-HMAC-SHA1 over the password's UTF-8 bytes, 10,000 rounds.
namespace PasswordEnvelope {

inline constexpr char version = 3;
inline constexpr char passwordOptions = 1;
inline constexpr int saltSize = 8;
inline constexpr int ivSize = 16;
inline constexpr int headerSize = 2 + saltSize + saltSize + ivSize;
inline constexpr int hmacSize = 32;

// Never fails on valid input; throws std::invalid_argument for an empty password, because
// an envelope anyone can open would pass for a locked note.
QByteArray encrypt(const QByteArray &plaintext, const QString &password);

// The plaintext, or PasswordEnvelopeError with the reason it would not open.
QByteArray decrypt(const QByteArray &envelope, const QString &password);

}
