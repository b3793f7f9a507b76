#include "core/Business/Storage.h"

#include "core/UserDefaultsManagement.h"

// The registry keeps no search query of its own yet; the stored order is the one in use.
SortBy Storage::getSortByState() const {
    return UserDefaultsManagement::sort();
}
