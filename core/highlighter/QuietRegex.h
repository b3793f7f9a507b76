#pragma once

#include "core/RegularExpression.h"

#include <QString>

#include <memory>

// Compiles a highlighter pattern. A pattern the engine rejects gives null and no log line:
// a table rule or keyword that cannot compile simply finds nothing.
std::shared_ptr<const RegularExpression> compileQuietly(const QString &pattern,
                                                        RegularExpression::Options options);
