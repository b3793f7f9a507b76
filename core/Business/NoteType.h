#pragma once

#include "core/Business/NoteContainer.h"

#include <QString>

#include <optional>

// The content kind of a note: every note is Markdown.
enum class NoteType {
    Markdown,
};

inline QString rawValue(NoteType) { return QStringLiteral("md"); }

// Only "md" is a note type.
inline std::optional<NoteType> noteTypeFromRawValue(const QString &value) {
    if (value == QLatin1String("md"))
        return NoteType::Markdown;
    return std::nullopt;
}

inline QString uti(NoteType) { return QStringLiteral("net.daringfireball.markdown"); }

// The extension of new flat notes, the setting "noteExtension", whatever the container.
QString getExtension(NoteType type, NoteContainer container);
