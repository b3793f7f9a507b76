#pragma once

#include "core/AttributedString.h"

#include <QImage>
#include <QSize>

// One-character checkbox attachments for task markers: a fresh attachment on every call,
// carrying AttributedStringKey::todo (0 open, 1 done).
class AttributedBox {
public:
    AttributedBox() = delete;

    static AttributedString getCleanUnchecked();
    static AttributedString getCleanChecked();
    // The named checkbox picture ("checkbox_empty", "checkbox_new"; "checkbox" stands for the
    // latter), drawn at that size in pixels, or at its own size without one. A null image for
    // another name.
    static QImage getImage(const QString &name, const QSize &size = {});
};
