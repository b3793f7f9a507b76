#include "core/Git/StringWrapper.h"

StringWrapper::StringWrapper(const QStringList &strs) {
    m_rawUtf8.reserve(static_cast<size_t>(strs.size()));
    for (const QString &text : strs)
        m_rawUtf8.push_back(text.toUtf8());
    for (QByteArray &bytes : m_rawUtf8)
        m_pointer.push_back(bytes.data());
}

git_strarray StringWrapper::strarray() {
    return git_strarray{m_pointer.data(), m_pointer.size()};
}

QStringList git_strarray_to_strings(const git_strarray &array) {
    QStringList result;
    for (size_t i = 0; i < array.count; ++i)
        result.append(QString::fromUtf8(array.strings[i]));
    return result;
}
