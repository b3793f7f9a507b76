#pragma once

#include "core/Git/GitPointer.h"

#include <QByteArray>

#include <memory>
#include <optional>

class Repository;

// A blob and its bytes; keeps its repository alive, as reading a blob needs it.
class Blob {
public:
    Blob(std::shared_ptr<Repository> repository, BlobPointer blob);
    Blob(Blob &&) noexcept;
    Blob &operator=(Blob &&) noexcept;
    ~Blob();

    git_blob *pointer() const { return m_blob.get(); }
    // A copy of the blob's bytes, made once.
    const QByteArray &rawContent() const;
    void setRawContent(const QByteArray &content) { m_rawContent = content; }

private:
    std::shared_ptr<Repository> m_repository;
    BlobPointer m_blob;
    mutable std::optional<QByteArray> m_rawContent;
};
