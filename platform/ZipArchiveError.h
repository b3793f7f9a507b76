#pragma once

#include <stdexcept>

// A ZIP that could not be written or read; what() says which file or entry and why.
class ZipArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
