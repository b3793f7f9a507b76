/*
 * Fills the version fields from two string macros fixed at compile time.
 */
#include "app/Helpers/BundleInfo.h"

BundleInfo BundleInfo::main() {
    return {QStringLiteral(QUIRNEL_VERSION), QStringLiteral(QUIRNEL_BUILD_NUMBER)};
}
