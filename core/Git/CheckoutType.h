#pragma once

#include <git2.h>

// How a checkout treats the work tree.
enum class CheckoutType {
    // Writes nothing; fails at the first tracked file with local changes.
    none,
    safe,
    recreateMissing,
    force,
};

// Checkout options for the kind, with the checkout progress callback.
git_checkout_options checkoutOptions(CheckoutType type);
