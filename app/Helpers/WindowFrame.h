#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;

// Where a window is kept between runs. A window's frame is its own rectangle in screen
// coordinates, without what the desktop draws around it (title bar and borders: the window's
// margins); every saved place uses it: the main window's "NSWindow Frame myMainWindow", its
// "lastScreenX" and "lastScreenY", and the frames of "editors.settings". Placing checks the
// frame with its margins, so the title bar stays on a screen.
namespace WindowFrame {

// --- The saved value: {"x", "y", "width", "height"} ---
QJsonObject toJson(const QRect &frame);
// Four whole numbers with a positive size, none beyond a million; anything else is left out with
// one log line naming `source`, and the caller places the window as it does without a frame.
std::optional<QRect> fromJson(const QJsonValue &value, const QString &source);

// --- Arithmetic ---
// A saved frame on the screens of now: as it was while the window with its margins lies on them;
// else moved, and made smaller when it is larger, onto the nearest.
QRect restored(const QRect &frame, const QMargins &margins, const QList<QRect> &availableAreas);
// A frame of `size`, made smaller where it must, centred in `available` with its margins inside.
QRect centred(const QRect &available, const QMargins &margins, const QSize &size);

// --- On a window ---
// The frame to keep: the window's normal one while it is maximised or full screen.
QRect of(const QWidget &window);
// What the desktop draws around the window; none before it has framed it.
QMargins margins(const QWidget &window);
// Gives the window the frame, restored on the screens of now; once the desktop has framed the
// window (its margins are known from then on), the frame is checked again.
void place(QWidget &window, const QRect &frame);

}
