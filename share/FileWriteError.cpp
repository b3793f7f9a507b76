/*
 * Stores the code beside the message kept by std::runtime_error.
 */
#include "share/FileWriteError.h"

FileWriteError::FileWriteError(Code code, const std::string &description)
    : std::runtime_error(description), m_code(code) {}
