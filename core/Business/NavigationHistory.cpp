#include "core/Business/NavigationHistory.h"

#include "core/Business/Note.h"

#include <algorithm>

void NavigationHistory::saveNavigationHistory(const QUrl &url) {
    record(url);
}

bool NavigationHistory::record(const QUrl &url) {
    bool dropped = false;
    if (history.isEmpty() || history.last() != url) {
        history.append(url);
        if (history.size() > limit) {
            history.removeFirst();
            dropped = true;
        }
    }
    // Also when the oldest entry went: every index moved down by one.
    historyPosition = history.size() - 1;
    return dropped;
}

std::shared_ptr<Note> NavigationHistory::back(const Lookup &find) {
    if (historyPosition < 1 || historyPosition > history.size())
        return nullptr;
    qsizetype target = historyPosition - 1;
    std::shared_ptr<Note> note = find(history.at(target));
    // The target's index moves with the entries when recording drops the oldest; when the
    // target was the oldest, the oldest remaining entry stands in.
    if (note && record(note->url()))
        target = std::max<qsizetype>(target - 1, 0);
    historyPosition = target;
    return note;
}

std::shared_ptr<Note> NavigationHistory::forward(const Lookup &find) {
    if (historyPosition < 0 || historyPosition >= history.size() - 1)
        return nullptr;
    const qsizetype target = historyPosition + 1;
    std::shared_ptr<Note> note = find(history.at(target));
    historyPosition = target;
    return note;
}
