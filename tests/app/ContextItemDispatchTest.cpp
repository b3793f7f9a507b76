/*
 * Checks from one table which target a menu item acts on, given the focus and whether a note
 * window is key. The rows keep apart cases that differ in one input: rename with the editor
 * focused goes to the notes, but to the sidebar once a note window is key.
 */
#include "app/ContextItemDispatch.h"

#include <gtest/gtest.h>

using namespace ContextItemDispatch;

TEST(ContextItemDispatch, FocusAndKeyWindowPickTheTarget) {
    const struct {
        Item item;
        Focus focus;
        bool noteWindowKey;
        Target target;
    } cases[] = {
        {Item::reveal, Focus::sidebar, false, Target::sidebar},
        {Item::reveal, Focus::noteList, false, Target::notes},
        {Item::reveal, Focus::editor, false, Target::notes},
        {Item::reveal, Focus::preview, false, Target::none},
        {Item::reveal, Focus::other, true, Target::notes},
        {Item::reveal, Focus::other, false, Target::none},
        // A key note window renames the folder of the main sidebar, as the sidebar does.
        {Item::rename, Focus::sidebar, false, Target::sidebar},
        {Item::rename, Focus::editor, true, Target::sidebar},
        {Item::rename, Focus::noteList, false, Target::notes},
        {Item::rename, Focus::editor, false, Target::notes},
        {Item::rename, Focus::preview, false, Target::notes},
        {Item::rename, Focus::other, false, Target::none},
        {Item::toggleLock, Focus::editor, false, Target::notes},
        {Item::toggleLock, Focus::sidebar, true, Target::sidebar},
        // The editor of the main window does not count for decryption.
        {Item::decrypt, Focus::editor, false, Target::none},
        {Item::decrypt, Focus::noteList, false, Target::notes},
        {Item::decrypt, Focus::other, true, Target::notes},
        {Item::decrypt, Focus::sidebar, false, Target::sidebar},
    };
    // EXPECT lets the remaining rows run after a mismatch. The trace prints the item and the focus
    // as their enum numbers and the key flag as 0 or 1, which is how a failing row is found in the
    // table.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.item) << '/' << static_cast<int>(c.focus) << '/'
                                        << c.noteWindowKey);
        EXPECT_EQ(target(c.item, c.focus, c.noteWindowKey), c.target);
    }
}
