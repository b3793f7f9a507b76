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

    const Drag notes{true, true};
    const Drag files{false, false};
    const Drag unknownNotes{true, false};
    struct Case {
        const char *name;
        Drag drag;
        std::optional<SidebarEntry> target;
        int childIndex;
        Operation expected;
    };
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
