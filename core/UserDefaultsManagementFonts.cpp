#include "core/UserDefaultsManagement.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>

#include <cmath>
#include <optional>

// The two fonts, built from their name and size settings.

namespace {
struct FontFace {
    QString family;
    QString style; // empty: the family's regular face
};

bool isRegularStyle(const QString &style) {
    return style.isEmpty() || style == QLatin1String("Regular") || style == QLatin1String("Normal") ||
           style == QLatin1String("Book") || style == QLatin1String("Roman");
}

// A full font name is the family, then a blank and the style unless it is the regular one.
QString fullName(const QFont &font) {
    const QString style = QFontDatabase::styleString(font);
    return isRegularStyle(style) ? font.family() : font.family() + QLatin1Char(' ') + style;
}

// Looking a full name up walks the font database; the answer is kept for the process.
std::optional<FontFace> faceForFullName(const QString &name) {
    static QMutex mutex;
    static QHash<QString, std::optional<FontFace>> known;
    QMutexLocker lock(&mutex);
    const auto cached = known.constFind(name);
    if (cached != known.constEnd())
        return *cached;
    std::optional<FontFace> face;
    const QStringList families = QFontDatabase::families();
    for (const QString &family : families) {
        if (family.compare(name, Qt::CaseInsensitive) == 0) {
            face = FontFace{family, QString()};
            break;
        }
    }
    if (!face) {
        for (const QString &family : families) {
            if (!name.startsWith(family + QLatin1Char(' '), Qt::CaseInsensitive))
                continue;
            const QString style = name.mid(family.size() + 1);
            for (const QString &candidate : QFontDatabase::styles(family)) {
                if (candidate.compare(style, Qt::CaseInsensitive) == 0) {
                    face = FontFace{family, candidate};
                    break;
                }
            }
            if (face)
                break;
        }
    }
    known.insert(name, face);
    return face;
}

int usableSize(int size) {
    return size > 0 ? size : UserDefaultsManagement::DefaultFontSize;
}

QFont systemFont(int size, QFontDatabase::SystemFont kind = QFontDatabase::GeneralFont) {
    QFont font = QFontDatabase::systemFont(kind);
    font.setPointSize(usableSize(size));
    return font;
}

QFont fontFor(const FontFace &face, int size) {
    if (face.style.isEmpty()) {
        QFont font(face.family);
        font.setPointSize(usableSize(size));
        return font;
    }
    return QFontDatabase::font(face.family, face.style, usableSize(size));
}

std::optional<int> truncatedPointSize(const QFont &font) {
    const double size = font.pointSizeF();
    if (!std::isfinite(size) || size < 1 || size > 10000)
        return std::nullopt;
    return static_cast<int>(std::trunc(size));
}
}

QFont UserDefaultsManagement::codeFont() {
    const int size = codeFontSize();
    const QString name = codeFontName();
    const auto face = faceForFullName(name);
    // Code stays in a fixed-width font when the named family is not on this machine.
    if (!face || !face->style.isEmpty())
        return systemFont(size, QFontDatabase::FixedFont);
    return fontFor(*face, size);
}

void UserDefaultsManagement::setCodeFont(const QFont &font) {
    const QString family = font.family();
    // The fixed-width font stands in for a family this machine lacks: the setting goes on naming
    // that one, and only the size changes.
    const bool standIn = family == codeFont().family() && family.compare(codeFontName(), Qt::CaseInsensitive) != 0;
    if (!standIn)
        setCodeFontName(family.isEmpty() ? QStringLiteral("Source Code Pro") : family);
    if (const auto size = truncatedPointSize(font))
        setCodeFontSize(*size);
}

namespace {
// The note font the settings name, when this machine has it; otherwise the system font stands in.
std::optional<FontFace> namedNoteFace() {
    const auto name = UserDefaultsManagement::fontName();
    if (!name || name->startsWith(QLatin1Char('.')))
        return std::nullopt;
    return faceForFullName(*name);
}
}

QFont UserDefaultsManagement::noteFont() {
    const int size = fontSize();
    const auto face = namedNoteFace();
    return face ? fontFor(*face, size) : systemFont(size);
}

void UserDefaultsManagement::setNoteFont(const QFont &font) {
    // As for code: the system font standing in is not written as the note font's name.
    if (namedNoteFace() || fullName(font) != fullName(noteFont()))
        setFontName(fullName(font));
    if (const auto size = truncatedPointSize(font))
        setFontSize(*size);
}
