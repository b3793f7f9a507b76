#include "core/Extensions/StrictUtf8.h"

#include <algorithm>
#include <utility>

void StrictUtf8::append(QStringView part) {
    // Room for the worst case; the pages a mostly ASCII text never reaches are never touched.
    const qsizetype needed = m_used + m_encoder.requiredSpace(part.size());
    if (needed > m_bytes.size())
        m_bytes.resize(std::max(needed, m_bytes.size() * 2));
    m_used = m_encoder.appendToBuffer(m_bytes.data() + m_used, part) - m_bytes.data();
}

std::optional<QByteArray> StrictUtf8::take() {
    if (m_encoder.hasError())
        return std::nullopt;
    m_bytes.truncate(m_used);
    m_used = 0;
    return std::exchange(m_bytes, QByteArray());
}
