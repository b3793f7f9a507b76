#pragma once

// The find commands, as the find menu's items carry them in their data and every finder
// (the editor's find bar, a page's find bar) answers them.
enum TextFinderAction {
    showFindInterface = 1,
    nextMatch = 2,
    previousMatch = 3,
    setSearchString = 7,
    hideFindInterface = 11,
    showReplaceInterface = 12,
};
