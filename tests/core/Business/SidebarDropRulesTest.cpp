/*
 * Checks what a drop on the sidebar may do by calling SidebarDropRules directly with rows made by
 * hand. One test takes dragged notes and files and expects an operation; the other two take a
 * dragged folder, first asking which gaps it may land in and then how the new order is stored.
 * Outline supplies the rows for both folder tests, and the gap numbers in their tables index its
 * row list, so adding or moving a row there shifts the expected values.
 */
#include "core/Business/Project.h"
#include "core/Business/QRTag.h"
#include "core/Business/SidebarDropRules.h"
#include "core/Business/SidebarItem.h"

#include <gtest/gtest.h>

using SidebarDropRules::Drag;
using SidebarDropRules::Operation;

TEST(SidebarDropRules, PayloadAndTargetDecide) {
    const auto folder = std::make_shared<Project>(QUrl::fromLocalFile(QStringLiteral("/lib/Work")));
    const SidebarEntry folderRow = folder;
    const SidebarEntry carrying = std::make_shared<SidebarItem>(QStringLiteral("Notes"), folder, SidebarItemType::All);
    const SidebarEntry trash = std::make_shared<SidebarItem>(QStringLiteral("Trash"), nullptr, SidebarItemType::Trash);
    const SidebarEntry inbox = std::make_shared<SidebarItem>(QStringLiteral("Inbox"), nullptr, SidebarItemType::Inbox);
    const SidebarEntry heading = std::make_shared<SidebarItem>(QStringLiteral("Tags"), nullptr, SidebarItemType::Label);
    const SidebarEntry tag = QRTag::make(QStringLiteral("travel"));

    // Notes set both flags and files set neither. unknownNotes differs from notes in the second
    // flag alone, and between rows it must still be refused, where files would be copied.
    const Drag notes{true, true};
    const Drag files{false, false};
    const Drag unknownNotes{true, false};
    struct Case {
        const char *name;
        Drag drag;
        // An empty target stands for the top level of the list. A childIndex of -1 means a drop
        // onto the row itself; 0 or more is a gap between the target's children.
        std::optional<SidebarEntry> target;
        int childIndex;
        Operation expected;
    };
    // The payload matters as much as the target: a folder takes notes by move but files by copy,
    // and a tag copies notes and refuses files. The row carrying a folder is of kind All, yet
    // expects the same results as the folder's own row. Trash and Inbox carry no folder here, so
    // their kind has to decide.
    const Case cases[] = {
        {"notes onto folder", notes, folderRow, -1, Operation::move},
        {"files onto folder", files, folderRow, -1, Operation::copy},
        {"files between folder's children", files, folderRow, 0, Operation::copy},
        {"notes between rows", notes, folderRow, 0, Operation::none},
        {"unregistered note payload between rows", unknownNotes, folderRow, 2, Operation::none},
        {"notes onto row carrying folder", notes, carrying, -1, Operation::move},
        {"files onto row carrying folder", files, carrying, -1, Operation::copy},
        {"notes onto tag", notes, tag, -1, Operation::copy},
        {"files onto tag", files, tag, -1, Operation::none},
        {"notes onto trash", notes, trash, -1, Operation::move},
        {"files onto trash", files, trash, -1, Operation::none},
        {"notes onto inbox", notes, inbox, -1, Operation::move},
        {"files onto inbox", files, inbox, -1, Operation::move},
        {"notes onto heading", notes, heading, -1, Operation::none},
        {"files at top level", files, std::nullopt, 3, Operation::none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SidebarDropRules::forItems(c.drag, c.target, c.childIndex), c.expected) << c.name;
}

namespace {

// The top level of an outline: system rows, a separator, three folders of one group (two of the
// storage root, one bookmarked root), a separator; the first folder has three children.
struct Outline {
    // Members are initialized in the order they are declared, so root must stay above a and b, a
    // above children, and all the folders above rows, which copies the pointers.
    std::shared_ptr<Project> root = std::make_shared<Project>(QUrl::fromLocalFile(QStringLiteral("/lib")), std::nullopt,
                                                              false, nullptr, true);
    std::shared_ptr<Project> a = child(root, "/lib/A");
    std::shared_ptr<Project> b = child(root, "/lib/B");
    std::shared_ptr<Project> c = std::make_shared<Project>(QUrl::fromLocalFile(QStringLiteral("/away/C")), std::nullopt,
                                                           false, nullptr, false, true);
    QList<std::shared_ptr<Project>> children{child(a, "/lib/A/1"), child(a, "/lib/A/2"), child(a, "/lib/A/3")};
    SidebarEntry inbox = std::make_shared<SidebarItem>(QStringLiteral("Inbox"), root, SidebarItemType::Inbox);
    // The tables count on these positions: 0 Inbox, 1 Trash, 2 the projects separator, 3 to 5 the
    // folders a, b and c, 6 the tags separator. Index n means the gap above row n, so the folder
    // group is entered through gaps 3 to 6.
    QList<SidebarEntry> rows{
        inbox,
        std::make_shared<SidebarItem>(QStringLiteral("Trash"), nullptr, SidebarItemType::Trash),
        std::make_shared<SidebarItem>(QStringLiteral("projects"), nullptr, SidebarItemType::Separator),
        a,
        b,
        c,
        std::make_shared<SidebarItem>(QStringLiteral("tags"), nullptr, SidebarItemType::Separator),
    };

    static std::shared_ptr<Project> child(const std::shared_ptr<Project> &parent, const char *path) {
        return std::make_shared<Project>(QUrl::fromLocalFile(QString::fromUtf8(path)), std::nullopt, false, parent);
    }
};

} // namespace

TEST(SidebarDropRules, FolderMovesOnlyAmongItsSiblings) {
    const Outline o;
    const auto nested = o.children.at(0);
    // Has the same parent as a and b but stands in neither list, so there is no current position
    // to move it from.
    const auto stranger = Outline::child(o.root, "/lib/Unlisted");
    struct Case {
        const char *name;
        std::shared_ptr<Project> folder;
        std::optional<SidebarEntry> target;
        int index;
        bool allowed;
    };
    // For a, in row 3, gaps 3 and 4 would both leave the order as it is and are refused; 5 puts it
    // between b and c, and 6 behind c. Gap 6 lies above the closing separator and still belongs to
    // the group, while gap 2 lies above the opening one and does not. The nested folder is at
    // position 0 of three, so gap 1 changes nothing and gap 3 is the end.
    const Case cases[] = {
        {"onto a row", o.a, std::nullopt, -1, false},
        {"into its own gap", o.a, std::nullopt, 3, false},
        {"into the gap just below itself", o.a, std::nullopt, 4, false},
        {"two rows down", o.a, std::nullopt, 5, true},
        {"behind the last folder", o.a, std::nullopt, 6, true},
        {"up to the top of its group", o.c, std::nullopt, 3, true},
        {"above the group's separator", o.a, std::nullopt, 2, false},
        {"among the system rows", o.c, std::nullopt, 1, false},
        {"top-level folder into a folder", o.a, SidebarEntry(o.b), 0, false},
        {"top-level folder below a system row", o.b, o.inbox, 0, false},
        {"not among the rows", stranger, std::nullopt, 5, false},
        {"nested folder down inside its parent", nested, SidebarEntry(o.a), 2, true},
        {"nested folder to the end of its parent", nested, SidebarEntry(o.a), 3, true},
        {"nested folder into the gap below itself", nested, SidebarEntry(o.a), 1, false},
        {"nested folder onto its parent", nested, SidebarEntry(o.a), -1, false},
        {"nested folder to the top level", nested, std::nullopt, 3, false},
        {"nested folder into another folder", nested, SidebarEntry(o.b), 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SidebarDropRules::isAllowedDropIndex(*c.folder, c.target, c.index, o.rows, o.children), c.allowed)
            << c.name;
    // Gap 5 is allowed for the same folder when the rows are given; without them there is nothing
    // to check the gap against, so the answer is no.
    EXPECT_FALSE(SidebarDropRules::isAllowedDropIndex(*o.a, std::nullopt, 5, std::nullopt, {}));

    // Moved down, a folder lands one above the gap it was dropped in; moved up, at the gap.
    EXPECT_EQ(SidebarDropRules::landingIndex(3, 5), 4);
    EXPECT_EQ(SidebarDropRules::landingIndex(5, 3), 3);
    // A nested folder is counted among its parent's children, a top-level one among all rows with
    // system rows and separators included: c is 5, not 2.
    EXPECT_EQ(SidebarDropRules::currentIndex(*nested, o.rows, o.children), 0);
    EXPECT_EQ(SidebarDropRules::currentIndex(*o.c, o.rows, o.children), 5);
}

TEST(SidebarDropRules, OrderIsStoredOverTheWholeGroup) {
    const Outline o;
    // The storage root's folders and the bookmarked root share one order; nested ones do not.
    EXPECT_TRUE(SidebarDropRules::areOrderSiblings(*o.a, *o.c));
    EXPECT_TRUE(SidebarDropRules::areOrderSiblings(*o.c, *o.b));
    EXPECT_FALSE(SidebarDropRules::areOrderSiblings(*o.a, *o.children.at(0)));

    QList<SidebarEntry> moved = o.rows;
    // QList::move takes the item out before inserting it, so its second argument is a landing
    // index, not a gap. From 5 to 3 turns the folder rows into c, a, b.
    moved.move(5, 3);
    // Asked for a although c was moved: the result covers the group a belongs to, without the
    // system rows and separators between which it stands.
    const auto group = SidebarDropRules::topLevelOrder(*o.a, moved);
    ASSERT_EQ(group, (QList<std::shared_ptr<Project>>{o.c, o.a, o.b}));
    // Changed in memory only, on a folder outside the group. If saving the group also wrote this
    // folder, the last check would read 7 instead of 0.
    o.children.at(2)->settings.priority = 7;
    SidebarDropRules::saveOrderFor(group);
    SidebarDropRules::saveOrderFor({});

    // Read back from the stored settings by fresh folders of the same paths.
    const auto reread = [](const std::shared_ptr<Project> &folder) {
        return std::make_shared<Project>(folder->url)->settings.priority;
    };
    // The stored priority is the position within the group, counted from 0, not the row number: c
    // is in row 3 and gets 0.
    EXPECT_EQ(reread(o.c), 0);
    EXPECT_EQ(reread(o.a), 1);
    EXPECT_EQ(reread(o.b), 2);
    // Others keep what they had on disk: nothing was written for them.
    EXPECT_EQ(reread(o.children.at(2)), 0);
}
