#include "core/Business/ProjectSettings.h"

#include "core/UserDefaultsManagement.h"

bool ProjectSettings::isFirstLineAsTitle() const {
    return firstLineAsTitle.value_or(UserDefaultsManagement::firstLineAsTitle());
}
