#pragma once

#include <QString>
#include <QtGlobal>

// One event of the file watcher: what happened to which item. The flag bits are the ones the
// event handling tests; they keep the values of the item-level flags it was written against.
class FileWatcherEvent {
public:
    static constexpr quint32 itemCreated = 0x100;
    static constexpr quint32 itemRemoved = 0x200;
    static constexpr quint32 itemRenamed = 0x800;
    static constexpr quint32 itemModified = 0x1000;
    static constexpr quint32 itemIsFile = 0x10000;
    static constexpr quint32 itemIsDir = 0x20000;
    static constexpr quint32 itemIsSymlink = 0x40000;

    FileWatcherEvent(quint64 id, QString path, quint32 flags);

    quint64 id;
    QString path;
    quint32 flags;

    bool fileChange() const { return has(itemIsFile); }
    bool dirChange() const { return has(itemIsDir); }
    bool created() const { return has(itemCreated); }
    bool removed() const { return has(itemRemoved); }
    bool renamed() const { return has(itemRenamed); }
    bool modified() const { return has(itemModified); }
    bool fileCreated() const { return fileChange() && created(); }
    bool fileRemoved() const { return fileChange() && removed(); }
    bool fileRenamed() const { return fileChange() && renamed(); }
    bool fileModified() const { return fileChange() && modified(); }
    bool dirCreated() const { return dirChange() && created(); }
    bool dirRemoved() const { return dirChange() && removed(); }
    bool dirRenamed() const { return dirChange() && renamed(); }
    bool dirModified() const { return dirChange() && modified(); }

private:
    bool has(quint32 bit) const { return (flags & bit) != 0; }
};
