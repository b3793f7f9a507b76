#pragma once

#include <QTest>
#include <QWidget>

#include <cstdio>

// On the offscreen platform a shown window takes its expose event from the event loop; until
// then a repaint paints nothing, so a window whose paints are timed waits for it first.
inline void waitUntilExposed(QWidget &widget) {
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        std::fprintf(stderr, "window never exposed: its paints measure nothing\n");
}
