#pragma once

#include <QString>

class QSplitter;
class QWidget;

// Window frames (WindowFrame) and split-view dividers kept in the user defaults under the names
// "NSWindow Frame <name>" and "NSSplitView Subview Frames <name>", so the next start shows them as
// they were left.
namespace FrameAutosave {
QString windowKey(const QString &name);
QString splitViewKey(const QString &name);
// False when nothing usable was saved; the window is then left as it is.
bool restore(QWidget &window, const QString &name);
void save(const QWidget &window, const QString &name);
bool restore(QSplitter &splitView, const QString &name);
void save(const QSplitter &splitView, const QString &name);
// Off for the rest of the run once the settings were reset, so no frame comes back.
void setSavingEnabled(bool enabled);
}
