#pragma once

#include <QString>

class QWidget;

// A double click on a window's title area does what the desktop's setting for title-bar double
// clicks says; maximising toggles between the screen's free area and the frame the window had.
namespace WindowSizeHelper {
// The desktop's choice: "minimize", "none", anything else (or no answer) maximises.
QString titleBarDoubleClickAction();
void handleTitleBarDoubleClick(QWidget *window);
// Each window remembers its own frame, so restoring one never takes another's.
void maximizeWindow(QWidget *window);
}
