#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

using Display = struct _XDisplay;

// What a person at the X server does and sees, from outside the programs measured: keys sent
// through XTEST, windows found by their process, and the pixels of the screen read back.
class ScreenDriver {
public:
    using Clock = std::chrono::steady_clock;

    ScreenDriver();
    ~ScreenDriver();
    ScreenDriver(const ScreenDriver &) = delete;
    ScreenDriver &operator=(const ScreenDriver &) = delete;

    // False without an X server or without the XTEST library.
    bool isReady() const;

    // The screen pixels of a rectangle, 32 bits each.
    struct Pixels {
        QRect rect;
        QByteArray data;
        // Pixels that differ from `other` (of the same rectangle).
        int changedFrom(const Pixels &other) const;
        // Pixels dark enough to be text.
        int ink() const;
        // The smallest rectangle (in screen coordinates) holding every pixel that differs.
        QRect changedRect(const Pixels &other) const;
    };
    Pixels grab(const QRect &rect) const;

    // A key by its X name ("Down", "x", "F5"), with "ctrl+", "shift+" and "alt+" in front as
    // wanted: pressed and released.
    void key(const QString &combination) const;
    // Each character typed as a key: letters, digits and spaces.
    void type(const QString &text) const;

    // The largest window of the process that is on screen.
    std::optional<unsigned long> mainWindowOf(qint64 pid) const;
    QRect geometry(unsigned long window) const;
    // Brought to the front and given the keys, as a click on it would.
    void activate(unsigned long window) const;

    // Grabs `rect` until `done` holds for what it shows or `limit` passes; the time of the grab
    // that showed it, or none.
    std::optional<Clock::time_point> waitFor(const QRect &rect, const std::function<bool(const Pixels &)> &done,
                                             std::chrono::milliseconds limit) const;
    // Waits until `rect` changes by no more than `noise` pixels for `quiet`.
    bool settle(const QRect &rect, std::chrono::milliseconds quiet, std::chrono::milliseconds limit, int noise) const;

private:
    unsigned long keycode(const QString &name, bool &shifted) const;
    void press(unsigned long keycode, bool down) const;

    Display *m_display = nullptr;
    void *m_xtest = nullptr;
    int (*m_fakeKey)(Display *, unsigned int, int, unsigned long) = nullptr;
};
