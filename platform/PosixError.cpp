#include "platform/PosixError.h"

#include <cstring>

PosixError::PosixError(int code) : m_code(code), m_description(std::strerror(code)) {}

PosixError posixError(int code) {
    return PosixError(code);
}
