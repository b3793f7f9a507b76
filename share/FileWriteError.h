#pragma once

#include <stdexcept>
#include <string>

// A shared clip could not be written; the code tells why.
class FileWriteError : public std::runtime_error {
public:
    enum class Code { fileWriteNoPermission = 513, fileWriteInvalidFileName = 514, fileWriteUnknown = 512 };

    FileWriteError(Code code, const std::string &description);
    Code code() const { return m_code; }

private:
    Code m_code;
};
