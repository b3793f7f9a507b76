/*
 * Checks which questions a file watcher event answers with yes for a given set of flag bits. Each
 * case compares all fourteen answers at once, so a predicate that reacts to a wrong bit shows up
 * as well.
 */
#include "platform/FileWatcherEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Event = FileWatcherEvent;

struct Case {
    quint32 flags;
    // fileChange dirChange created removed renamed modified
    // fileCreated fileRemoved fileRenamed fileModified dirCreated dirRemoved dirRenamed dirModified
    std::vector<bool> expected;
};

// The order has to match the one listed in Case, as the answers are compared by position only.
std::vector<bool> answers(const Event &e) {
    return {e.fileChange(), e.dirChange(), e.created(), e.removed(), e.renamed(), e.modified(),
            e.fileCreated(), e.fileRemoved(), e.fileRenamed(), e.fileModified(),
            e.dirCreated(), e.dirRemoved(), e.dirRenamed(), e.dirModified()};
}

} // namespace

TEST(FileWatcherEventTest, PredicatesTestTheirBitsOnly) {
    // A folder removed and renamed at once sets dirChange, removed, renamed, dirRemoved and
    // dirRenamed, five of the fourteen. No flags give no yes, and all bits set give only yes.
    const std::vector<Case> cases = {
        {Event::itemIsFile | Event::itemCreated,
         {1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {Event::itemIsDir | Event::itemRenamed | Event::itemRemoved,
         {0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0}},
        {Event::itemIsFile | Event::itemModified | Event::itemRenamed,
         {1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0}},
        // Neither file nor folder (a symbolic link): only the four item bits answer.
        {Event::itemIsSymlink | Event::itemCreated | Event::itemRemoved | Event::itemRenamed | Event::itemModified,
         {0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0, std::vector<bool>(14, false)},
        {0xFFFFFFFFu, std::vector<bool>(14, true)},
    };
    for (const Case &c : cases) {
        const Event event(7, QStringLiteral("/notes/a.md"), c.flags);
        EXPECT_EQ(answers(event), c.expected) << "flags 0x" << std::hex << c.flags;
    }
}
