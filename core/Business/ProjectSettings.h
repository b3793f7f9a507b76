#pragma once

#include "core/Business/SortBy.h"
#include "core/Business/SortDirection.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// A folder's own settings. The folder archives the record as JSON in its settings file; the
// record only knows its keys. Secrets (the key passphrase and the private key) never go into
// that JSON: the folder keeps them in the secret store.
class ProjectSettings {
public:
    // `none`: the folder has no order of its own and the library-wide order applies.
    SortBy sortBy = SortBy::none;
    SortDirection sortDirection = SortDirection::desc;
    bool showInCommon = true;
    bool showInSidebar = true;
    bool showNestedFoldersContent = true;
    // The folder's own choice; absent: the global setting decides.
    std::optional<bool> firstLineAsTitle;
    // Place among sibling folders, lower first.
    int priority = 0;
    bool gitAutoPull = false;
    // Never an empty string (see setOrigin).
    std::optional<QString> gitOrigin;
    std::optional<QByteArray> gitPrivateKey;
    std::optional<QByteArray> gitPublicKey;
    // Only a value read from an older archive, on its way into the secret store.
    std::optional<QString> gitPrivateKeyPassphrase;
    // Names of the folder's notes shown as rendered preview.
    QStringList notesPreview;
    // Note name to publishing id.
    std::optional<QMap<QString, QString>> notesAPI;

    void setOrigin(const std::optional<QString> &origin);
    bool isFirstLineAsTitle() const;

    // The record's keys; never "gitPrivateKey" nor "gitPrivateKeyPassphrase".
    QJsonObject encode() const;
    // Never fails: a missing key, or a value of another kind, leaves that field as decoding
    // defines (absent Booleans read false, not their defaults). Also takes the two secrets when an
    // older archive still carries them, so the folder can move them away.
    static ProjectSettings decode(const QJsonObject &archive);
};
