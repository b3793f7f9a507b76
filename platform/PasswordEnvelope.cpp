/*
 * Seals bytes under a password and opens them again. Encryption draws fresh salts and an IV,
 * derives one key for the cipher and one for the HMAC, encrypts, then authenticates header and
 * ciphertext together. Decryption runs the other way: it checks the header, verifies the HMAC, and
 * only then derives the cipher key and decrypts. Bad input surfaces as PasswordEnvelopeError, a
 * failing library call as std::runtime_error, and missing randomness or key derivation ends the
 * process.
 */
#include "platform/PasswordEnvelope.h"

#include "platform/Log.h"
#include "platform/PasswordEnvelopeError.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

constexpr int keySize = 32;
// Not recorded in the envelope, so a different number here would make existing envelopes fail
// authentication.
constexpr int rounds = 10000;
constexpr int blockSize = 16;
// EVP takes int lengths; big attachments are fed in slices.
constexpr qsizetype sliceSize = qsizetype(1) << 30;

// Key material never outlives its use.
struct Key {
    // Wiped by the destructor, so the key also goes when an exception leaves the scope.
    unsigned char bytes[keySize];
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// Holds a reference, so the array must outlive it: declare it after the array. The array must also
// be the sole owner of its bytes, since data() on a shared QByteArray detaches and the wipe would
// hit only the copy.
struct WipeOnExit {
    QByteArray &bytes;
    ~WipeOnExit() {
        if (!bytes.isEmpty())
            OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    }
};

// Without randomness or key derivation no envelope can be trusted, so there is nothing to go on with.
[[noreturn]] void securityFailure(const QString &message) {
    Log::system(message);
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::abort();
}

void randomBytes(unsigned char *out, int count) {
    if (RAND_bytes(out, count) != 1)
        securityFailure(QStringLiteral("SECURITY FAILURE: Could not generate secure random numbers: %1.")
                            .arg(ERR_get_error()));
}

// The same password and salt give the same key, which is how decrypt() gets back the keys that
// encrypt() used. The two different salts make the cipher key and the HMAC key differ although the
// password is one.
void deriveKey(const QByteArray &password, const unsigned char *salt, Key &key) {
    if (PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()), salt, PasswordEnvelope::saltSize,
                               rounds, keySize, key.bytes) != 1)
        securityFailure(QStringLiteral("SECURITY FAILURE: Could not derive secure password (%1)")
                            .arg(ERR_get_error()));
}

void hmacSha256(const Key &key, const char *data, qsizetype size, unsigned char out[PasswordEnvelope::hmacSize]) {
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.bytes, keySize, reinterpret_cast<const unsigned char *>(data), size_t(size), out,
              &length)
        || length != PasswordEnvelope::hmacSize)
        throw std::runtime_error("HMAC-SHA256 failed");
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// AES-256-CBC with PKCS#7 padding, appended to out. False when the cipher refuses the data
// (only decryption can: a ciphertext of whole blocks whose padding is wrong).
bool aes256Cbc(bool encrypting, const Key &key, const unsigned char *iv, const char *in, qsizetype size,
               QByteArray &out) {
    // Owned by a unique_ptr, so the early returns and the throw below free it too.
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context
        || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.bytes, iv, encrypting ? 1 : 0) != 1)
        throw std::runtime_error("AES-256-CBC is not available");
    // The output may already hold bytes, such as the header in encrypt(); they stay untouched in
    // front of the result.
    const qsizetype start = out.size();
    // One block more than the input: padding adds 1 to 16 bytes, so 32 bytes of plaintext become
    // 48. The array must not be resized again before the final step, because target points into
    // it.
    out.resize(start + size + blockSize);
    auto *target = reinterpret_cast<unsigned char *>(out.data()) + start;
    qsizetype written = 0;
    for (qsizetype done = 0; done < size;) {
        const int slice = int(std::min(sliceSize, size - done));
        int length = 0;
        if (EVP_CipherUpdate(context.get(), target + written, &length,
                             reinterpret_cast<const unsigned char *>(in) + done, slice)
            != 1)
            return false;
        // Input and output advance separately, since the cipher can hold back a block: the first
        // update may consume more bytes than it writes.
        done += slice;
        written += length;
    }
    int length = 0;
    // Writes the padded last block when encrypting; when decrypting, checks the padding and strips
    // it.
    if (EVP_CipherFinal_ex(context.get(), target + written, &length) != 1)
        return false;
    // Cuts off the unused spare room. On the failure paths above this does not happen, so the
    // caller must discard what was appended.
    out.resize(start + written + length);
    return true;
}

}

namespace PasswordEnvelope {

// An empty plaintext is fine and still yields one padding block. Sizes for 20 bytes: 34 header +
// 32 ciphertext + 32 HMAC = 98.
QByteArray encrypt(const QByteArray &plaintext, const QString &password) {
    if (password.isEmpty())
        throw std::invalid_argument("An envelope needs a password");
    QByteArray secret = password.toUtf8();
    const WipeOnExit wipeSecret{secret};

    unsigned char header[headerSize];
    header[0] = version;
    header[1] = passwordOptions;
    // Offsets in the header: encryption salt at 2, HMAC salt at 10, IV at 18, end at 34. decrypt()
    // walks the same steps, so both must change together.
    unsigned char *encryptionSalt = header + 2;
    unsigned char *hmacSalt = encryptionSalt + saltSize;
    unsigned char *iv = hmacSalt + saltSize;
    randomBytes(encryptionSalt, saltSize);
    randomBytes(hmacSalt, saltSize);
    randomBytes(iv, ivSize);

    Key encryptionKey;
    Key hmacKey;
    deriveKey(secret, encryptionSalt, encryptionKey);
    deriveKey(secret, hmacSalt, hmacKey);

    QByteArray envelope;
    envelope.reserve(headerSize + plaintext.size() + blockSize + hmacSize);
    envelope.append(reinterpret_cast<const char *>(header), headerSize);
    if (!aes256Cbc(true, encryptionKey, iv, plaintext.constData(), plaintext.size(), envelope))
        throw std::runtime_error("AES-256-CBC encryption failed");
    unsigned char mac[hmacSize];
    // Runs after encryption and covers the header too, so a changed salt, IV or version byte is
    // noticed as well as changed ciphertext.
    hmacSha256(hmacKey, envelope.constData(), envelope.size(), mac);
    envelope.append(reinterpret_cast<const char *>(mac), hmacSize);
    return envelope;
}

QByteArray decrypt(const QByteArray &envelope, const QString &password) {
    using Kind = PasswordEnvelopeError::Kind;
    // The order of these checks decides the reported reason: empty input is wrongVersion, while a
    // lone byte 3 is messageTooShort. The size check must also precede the read of the second
    // byte.
    if (envelope.isEmpty() || envelope.at(0) != version)
        throw PasswordEnvelopeError(Kind::wrongVersion);
    if (envelope.size() < headerSize)
        throw PasswordEnvelopeError(Kind::messageTooShort);
    if (envelope.at(1) != passwordOptions)
        throw PasswordEnvelopeError(Kind::invalidCredentialKind);

    const auto *bytes = reinterpret_cast<const unsigned char *>(envelope.constData());
    const unsigned char *encryptionSalt = bytes + 2;
    const unsigned char *hmacSalt = encryptionSalt + saltSize;
    const unsigned char *iv = hmacSalt + saltSize;

    // A tail shorter than an HMAC is all taken as the HMAC, which then cannot match.
    const qsizetype tail = envelope.size() - headerSize;
    // With 10 bytes after the header, receivedSize is 10 and ciphertextSize 0; with 64 bytes both
    // are 32.
    const qsizetype receivedSize = std::min<qsizetype>(tail, hmacSize);
    const qsizetype ciphertextSize = tail - receivedSize;

    QByteArray secret = password.toUtf8();
    const WipeOnExit wipeSecret{secret};
    Key hmacKey;
    deriveKey(secret, hmacSalt, hmacKey);
    unsigned char computed[hmacSize];
    hmacSha256(hmacKey, envelope.constData(), headerSize + ciphertextSize, computed);
    // The size test must come first: it keeps the comparison from reading past the end of a short
    // envelope. CRYPTO_memcmp takes the same time wherever the bytes differ.
    if (receivedSize != hmacSize
        || CRYPTO_memcmp(computed, bytes + headerSize + ciphertextSize, hmacSize) != 0)
        throw PasswordEnvelopeError(Kind::authenticationMismatch);

    // Derived only now, so a wrong password costs one key derivation instead of two and no
    // ciphertext is decrypted before it is authenticated.
    Key encryptionKey;
    deriveKey(secret, encryptionSalt, encryptionKey);
    QByteArray plaintext;
    if (!aes256Cbc(false, encryptionKey, iv, envelope.constData() + headerSize, ciphertextSize, plaintext)) {
        // Authentic but not a valid ciphertext: still damaged data, and nothing of it leaves here.
        const WipeOnExit wipePlaintext{plaintext};
        throw PasswordEnvelopeError(Kind::authenticationMismatch);
    }
    return plaintext;
}

}
