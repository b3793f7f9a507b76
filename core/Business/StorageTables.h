#pragma once

#include <QString>
#include <QStringList>

// Fixed tables of the note library registry.
namespace StorageTables {

// Note file extensions the library accepts, in this order; compared exactly as written.
inline QStringList allowedExtensions() {
    return {QStringLiteral("md"),       QStringLiteral("markdown"),   QStringLiteral("txt"),
            QStringLiteral("fountain"), QStringLiteral("textbundle"), QStringLiteral("etp")};
}

// Date of the news note shipped with the application, and the format it is read with.
inline QString lastNewsDate() { return QStringLiteral("2026-01-10"); }
inline QString lastNewsDateFormat() { return QStringLiteral("yyyy-MM-dd"); }

// Items inside a TextBundle whose file events stand for the bundle's note, in this order.
inline QStringList textBundleItems() {
    return {QStringLiteral("text.markdown"), QStringLiteral("text.md"), QStringLiteral("text.txt"),
            QStringLiteral("info.json")};
}

// Removing notes deletes their files too unless the caller says otherwise.
inline constexpr bool removeNotesDefaultFsRemove = true;

}
