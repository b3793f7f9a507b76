#pragma once

#include <QString>

// The version the build stamped on the program: the project's version and, when the build was
// given one, its build number.
struct BundleInfo {
    QString shortVersion;
    // Empty when the build set none.
    QString buildVersion;

    static BundleInfo main();
};
