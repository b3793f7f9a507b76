#pragma once

#include "core/Git/GitPointer.h"

#include <QString>

// Looks a reference up by its full name; throws invalidSpec, notFound or unknownError.
ReferencePointer gitReferenceLookup(git_repository *repository, const QString &name);
