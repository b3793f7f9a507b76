#pragma once

#include "core/Git/Commit.h"

#include <QUrl>

#include <optional>

// One entry of a note's history: when, and the commit that holds that version.
struct Revision {
    // Seconds since 1970.
    double timestamp = 0;
    std::optional<QUrl> url;
    std::optional<Commit> commit;
};
