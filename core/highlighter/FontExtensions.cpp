/*
 * Chooses code fonts from the installed families. fontNamed finds a base font by family name, and
 * withTraits restyles a font only after familyHasFace has found a face with exactly the wanted
 * pair of bold and italic.
 */
#include "core/highlighter/FontExtensions.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {
// Oblique faces count as italic, as they do for the platform's trait conversion.
bool familyHasFace(const QString &family, bool bold, bool italic) {
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString &style : styles) {
        const bool faceBold = QFontDatabase::weight(family, style) >= QFont::Bold;
        // The size 12 is only needed to build the font; just its slant is read.
        const bool faceItalic = QFontDatabase::font(family, style, 12).style() != QFont::StyleNormal;
        if (faceBold == bold && faceItalic == italic)
            return true;
    }
    return false;
}
}

QFont withTraits(const QFont &font, FontTraits traits) {
    const bool addItalic = traits.testFlag(FontTrait::italic);
    const bool addBold = traits.testFlag(FontTrait::bold);
    if (!addItalic && !addBold)
        return font;
    // Describes the font the system really matched, so the faces looked up below belong to the
    // family in use, not to one merely asked for.
    const QFontInfo info(font);
    // Traits the font already has are kept: adding bold to an italic font needs a face that is
    // both, and a bold upright one does not count.
    const bool bold = addBold || info.bold();
    const bool italic = addItalic || info.italic();
    if (bold == info.bold() && italic == info.italic())
        return font;
    if (!familyHasFace(info.family(), bold, italic))
        return font;
    QFont converted = font;
    converted.setWeight(bold ? QFont::Bold : QFont::Normal);
    converted.setItalic(italic);
    return converted;
}

QFont fontNamed(const QString &name, int pointSize) {
    if (!name.isEmpty() && QFontDatabase::hasFamily(name)) {
        QFont font(name);
        // QFont accepts only positive point sizes, so zero or less leaves the default size.
        if (pointSize > 0)
            font.setPointSize(pointSize);
        return font;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}
