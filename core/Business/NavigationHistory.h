#pragma once

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>

class Note;

// The notes opened in the main window, oldest first, for going back and forward. Lives as long
// as the note list; nothing is stored on disk. Main thread only.
class NavigationHistory {
public:
    static constexpr qsizetype limit = 100;
    // Finds the note a stored URL names now; null when it has gone.
    using Lookup = std::function<std::shared_ptr<Note>(const QUrl &)>;

    QList<QUrl> history;
    // The entry Back and Forward treat as current.
    qsizetype historyPosition = 0;

    // Records an opened note; the position is the last entry afterwards.
    void saveNavigationHistory(const QUrl &url);

    // One entry back or forward. Nothing happens at either end; otherwise the position moves to
    // that entry, also when its note has gone, and the note found there is answered (null when
    // gone). Going back records the note again first; going forward does not.
    std::shared_ptr<Note> back(const Lookup &find);
    std::shared_ptr<Note> forward(const Lookup &find);

private:
    // Answers whether the oldest entry was dropped to make room.
    bool record(const QUrl &url);
};
