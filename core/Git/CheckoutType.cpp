/*
 * Builds libgit2 checkout options by starting from the library's defaults and setting the strategy
 * for the kind, with the progress callback in each case.
 */
#include "core/Git/CheckoutType.h"

#include "core/Git/ProgressDelegate.h"

git_checkout_options checkoutOptions(CheckoutType type) {
    git_checkout_options options;
    git_checkout_options_init(&options, GIT_CHECKOUT_OPTIONS_VERSION);
    options.progress_cb = ProgressDelegate::checkoutProgressCallback;
    switch (type) {
    case CheckoutType::none:
        options.checkout_strategy = GIT_CHECKOUT_NONE;
        // The notify callback is called only for the events flagged here, so the flag and the
        // callback must be set together. The strategy itself writes nothing.
        options.notify_flags = GIT_CHECKOUT_NOTIFY_DIRTY;
        options.notify_cb = ProgressDelegate::checkoutIgnoreFilesProgressCallback;
        break;
    case CheckoutType::safe:
        options.checkout_strategy = GIT_CHECKOUT_SAFE;
        break;
    case CheckoutType::recreateMissing:
        options.checkout_strategy = GIT_CHECKOUT_RECREATE_MISSING;
        break;
    case CheckoutType::force:
        options.checkout_strategy = GIT_CHECKOUT_FORCE;
        break;
    }
    return options;
}
