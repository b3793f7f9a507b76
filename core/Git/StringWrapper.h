#pragma once

#include <git2.h>

#include <QByteArray>
#include <QStringList>

#include <vector>

// Holds a list of texts as a libgit2 string array for as long as the wrapper lives.
class StringWrapper {
public:
    explicit StringWrapper(const QStringList &strs);
    StringWrapper(const StringWrapper &) = delete;
    StringWrapper &operator=(const StringWrapper &) = delete;

    size_t count() const { return m_pointer.size(); }
    // Valid while this wrapper lives; libgit2 only reads it.
    git_strarray strarray();

private:
    std::vector<QByteArray> m_rawUtf8;
    std::vector<char *> m_pointer;
};

QStringList git_strarray_to_strings(const git_strarray &array);
