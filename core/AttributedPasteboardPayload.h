#pragma once

#include "core/AttributedString.h"
#include "core/TextRange.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

// The clipboard form of styled editor text: a versioned JSON document of the text and its
// attribute runs. Only known attributes of known kinds travel; the reader checks every field
// and refuses the whole payload on the first fault, since it comes from outside the program.
class AttributedPasteboardPayload {
public:
    struct Run {
        TextRange range;
        QMap<QString, QVariant> attributes;
        friend bool operator==(const Run &, const Run &) = default;
    };

    static constexpr int version = 1;
    // Payloads above this are refused unread; attachment contents count towards it.
    static constexpr qsizetype maximumSize = 32 * 1024 * 1024;

    // Attributes that are not carried, or whose value is not of the key's kind, are left out;
    // runs left without attributes are dropped.
    static QByteArray encode(const QString &text, const QList<Run> &runs);

    struct Decoded {
        QString text;
        QList<Run> runs; // ascending, not overlapping, not empty, inside the text
    };
    // Absent, with the reason in *error, for anything that is not a payload this version wrote.
    static std::optional<Decoded> decode(const QByteArray &data, QString *error = nullptr);

    // The same for an attributed string: its runs as it enumerates them.
    static QByteArray encode(const AttributedString &text);
    static std::optional<AttributedString> decodeAttributedString(const QByteArray &data, QString *error = nullptr);
};
