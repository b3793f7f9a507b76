#pragma once

#include <utility>

// Carries one value through libgit2's untyped callback payload. Keep it alive for the whole call.
template <typename T>
class CWrapper {
public:
    explicit CWrapper(T value) : object(std::move(value)) {}
    void *payload() { return this; }
    static CWrapper<T> *from(void *payload) { return static_cast<CWrapper<T> *>(payload); }

    T object;
};
