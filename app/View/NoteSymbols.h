#pragma once

#include <QColor>
#include <QPixmap>
#include <QSizeF>
#include <QString>

#include <optional>

// The note list's symbols ("globe", "lock", "lock.open", "pin", "folder"), bundled as SVG and
// drawn once per name, size, pixel ratio and colour, in the colour's shape. Main thread only.
class NoteSymbols {
public:
    // Absent for a name with no drawable symbol; nothing is kept then, so the next call tries
    // again.
    static std::optional<QPixmap> symbol(const QString &name, const QSizeF &size, qreal pixelRatio, const QColor &color);
    // Width over height of the symbol's own drawing; absent as above.
    static std::optional<qreal> aspectRatio(const QString &name);
};
