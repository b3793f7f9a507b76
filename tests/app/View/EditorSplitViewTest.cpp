/*
 * Checks that the divider is one pixel wide or gone, and that the first pane can be collapsed to
 * nothing despite its minimum width of 150.
 */
#include "app/View/EditorSplitView.h"

#include <QLabel>

#include <gtest/gtest.h>

TEST(EditorSplitView, DividerIsOneLineOrNoneAndTheListMayCloseCompletely) {
    EditorSplitView split;
    auto *list = new QLabel(QStringLiteral("list"), &split);
    list->setMinimumWidth(150);
    split.addWidget(list);
    split.addWidget(new QLabel(QStringLiteral("editor"), &split));
    split.resize(800, 400);
    split.show();
    EXPECT_EQ(split.handleWidth(), 1);
    split.setShouldHideDivider(true);
    EXPECT_EQ(split.handleWidth(), 0);
    EXPECT_EQ(split.dividerThickness(), 0);
    split.setShouldHideDivider(false);
    EXPECT_EQ(split.handleWidth(), 1);

    // No main window here: resizing reaches no editor and nothing happens.
    split.setSizes({0, 800});
    // Narrowing shares the width out again, and the closed list must stay at 0.
    split.resize(700, 400);
    EXPECT_EQ(split.sizes().first(), 0);
}
