/*
 * Prints a double and marks whole numbers with a fraction.
 */
#include "core/Extensions/DoubleFormatting.h"

#include <QLocale>

QString printedDouble(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // The letters catch exponents, "nan" and "inf", which take no ".0": 3 becomes "3.0", 1e+30
    // stays.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}
