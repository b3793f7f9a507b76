#include "core/Extensions/PasteboardType.h"

namespace PasteboardType {
const QString note = QStringLiteral("es.quirn.pasteboard.note");
const QString project = QStringLiteral("es.quirn.pasteboard.project");
const QString attributed = QStringLiteral("es.quirn.pasteboard.attributed");
}
