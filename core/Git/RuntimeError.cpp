#include "core/Git/RuntimeError.h"

#include <utility>

RuntimeError::RuntimeError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}
