#!/usr/bin/env python3
"""A second, independent reader and writer of the encrypted-pack envelope.

Tests use it to show that envelopes cross between it and the application both ways.

    password_envelope.py encrypt PASSWORD INPUT OUTPUT
    password_envelope.py decrypt PASSWORD INPUT OUTPUT

Exit status 0 on success; on a refused envelope the reason goes to stderr, status 1.
"""
import hashlib
import hmac
import os
import sys

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

VERSION = 3
OPTIONS = 1
HEADER = 34


def keys(password, encryption_salt, hmac_salt):
    derive = lambda salt: hashlib.pbkdf2_hmac("sha1", password, salt, 10000, 32)
    return derive(encryption_salt), derive(hmac_salt)


def encrypt(plaintext, password):
    encryption_salt, hmac_salt, iv = os.urandom(8), os.urandom(8), os.urandom(16)
    encryption_key, hmac_key = keys(password, encryption_salt, hmac_salt)
    padder = padding.PKCS7(128).padder()
    padded = padder.update(plaintext) + padder.finalize()
    encryptor = Cipher(algorithms.AES(encryption_key), modes.CBC(iv)).encryptor()
    body = bytes([VERSION, OPTIONS]) + encryption_salt + hmac_salt + iv
    body += encryptor.update(padded) + encryptor.finalize()
    return body + hmac.new(hmac_key, body, hashlib.sha256).digest()


def decrypt(envelope, password):
    if not envelope or envelope[0] != VERSION:
        raise ValueError("wrong version")
    if len(envelope) < HEADER:
        raise ValueError("message too short")
    if envelope[1] != OPTIONS:
        raise ValueError("invalid credential kind")
    encryption_salt, hmac_salt, iv = envelope[2:10], envelope[10:18], envelope[18:34]
    encryption_key, hmac_key = keys(password, encryption_salt, hmac_salt)
    split = max(HEADER, len(envelope) - 32)
    body, received = envelope[:split], envelope[split:]
    if not hmac.compare_digest(hmac.new(hmac_key, body, hashlib.sha256).digest(), received):
        raise ValueError("authentication mismatch")
    decryptor = Cipher(algorithms.AES(encryption_key), modes.CBC(iv)).decryptor()
    padded = decryptor.update(body[HEADER:]) + decryptor.finalize()
    unpadder = padding.PKCS7(128).unpadder()
    return unpadder.update(padded) + unpadder.finalize()


def main(argv):
    if len(argv) != 5 or argv[1] not in ("encrypt", "decrypt"):
        print(__doc__, file=sys.stderr)
        return 2
    # The raw argument bytes, whatever the locale: the password is hashed as UTF-8.
    password = os.fsencode(argv[2])
    with open(argv[3], "rb") as source:
        data = source.read()
    try:
        result = (encrypt if argv[1] == "encrypt" else decrypt)(data, password)
    except ValueError as error:
        print(error, file=sys.stderr)
        return 1
    with open(argv[4], "wb") as target:
        target.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
