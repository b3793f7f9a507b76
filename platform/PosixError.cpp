#include "platform/PosixError.h"

#include <string.h>

namespace {

// strerror_r, GNU form: callable from any thread, unlike strerror for unknown numbers.
QByteArray describe(int code) {
    char buffer[256] = {};
    return QByteArray(::strerror_r(code, buffer, sizeof buffer));
}

} // namespace

PosixError::PosixError(int code) : m_code(code), m_description(describe(code)) {}

PosixError posixError(int code) {
    return PosixError(code);
}
