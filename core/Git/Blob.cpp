/*
 * Copies a libgit2 blob's bytes into a QByteArray at the first read and returns that copy, or
 * content set in its place, from then on.
 */
#include "core/Git/Blob.h"

#include "core/Git/Repository.h"

#include <utility>

Blob::Blob(std::shared_ptr<Repository> repository, BlobPointer blob)
    : m_repository(std::move(repository)), m_blob(std::move(blob)) {}

Blob::Blob(Blob &&) noexcept = default;
Blob &Blob::operator=(Blob &&) noexcept = default;
Blob::~Blob() = default;

const QByteArray &Blob::rawContent() const {
    if (!m_rawContent) {
        const auto size = static_cast<qsizetype>(git_blob_rawsize(m_blob.get()));
        // The size is passed along so that zero bytes do not end the copy early.
        m_rawContent = QByteArray(static_cast<const char *>(git_blob_rawcontent(m_blob.get())), size);
    }
    return *m_rawContent;
}
