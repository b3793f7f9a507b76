#pragma once

#include <QList>

class QWidget;

// Hiding and showing the whole application, which the desktop has no command for: hide() hides
// every shown window and remembers them, unhide() shows those again. Main thread only.
namespace ApplicationVisibility {
void hide();
void unhide();
bool isHidden();
// The application's shown windows, popups and tool tips left out.
QList<QWidget *> visibleWindows();
}
