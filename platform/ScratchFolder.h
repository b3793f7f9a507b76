#pragma once

#include <QString>

// A fresh folder of our own (mode 0700, a new unique name) inside a given folder, removed with
// everything in it when the object ends. Two at once never share one.
class ScratchFolder {
public:
    // Throws PosixError when it cannot be made.
    explicit ScratchFolder(const QString &inside);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};
