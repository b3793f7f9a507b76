#pragma once

#include "core/Business/NoteMeta.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

// Reads a notes cache straight from its bytes, without building a JSON tree first: the records
// the general reader (QJsonDocument, then NoteMeta::fromJson) gives for the same bytes. It takes
// only the plain JSON a cache is written in and only records that decode; on anything else it
// answers nothing, and the general reader decides, so both agree on every input, errors
// included.
class NoteCacheReader {
public:
    static std::optional<QList<NoteMeta>> read(QByteArrayView json);
};
