#include "core/UserDataService.h"

UserDataService &UserDataService::instance() {
    // Made on first use, thread-safely, and kept until the process ends.
    static UserDataService service;
    return service;
}
