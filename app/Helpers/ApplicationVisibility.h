#pragma once

#include <QList>

class QWidget;

// Hiding and showing the whole application, which the desktop has no command for: hide() hides
// every shown window and remembers them, unhide() shows those again. Main thread only.
namespace ApplicationVisibility {
void hide();
void unhide();
bool isHidden();
// The application's windows, shown or not, popups and tool tips left out.
QList<QWidget *> windows();
// Those of them that are shown.
QList<QWidget *> visibleWindows();
// The window hides when another program becomes active.
void setHidesOnDeactivate(QWidget *window, bool hides);
bool hidesOnDeactivate(const QWidget *window);
}
