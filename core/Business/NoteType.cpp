/*
 * Answers every type and container with the one extension from the settings.
 */
#include "core/Business/NoteType.h"

#include "core/UserDefaultsManagement.h"

QString getExtension(NoteType, NoteContainer) {
    return UserDefaultsManagement::noteExtension();
}
