#pragma once

#include <QString>

// The kind of a private key file ("ssh-rsa", "ssh-ed25519", "ecdsa-sha2-nistp256", ...), read from
// its unencrypted part; empty when the file is not a key this can read.
QString sshKeyKind(const QString &privateKeyPath);
