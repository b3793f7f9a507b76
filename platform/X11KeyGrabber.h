#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>

// System-wide key grabs on the X server, made on the application's own X connection so that the
// presses arrive in its event loop while another program is in front. Without X11 (Wayland,
// offscreen) every grab is refused. Main thread only.
class X11KeyGrabber : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    X11KeyGrabber();
    ~X11KeyGrabber() override;
    X11KeyGrabber(const X11KeyGrabber &) = delete;
    X11KeyGrabber &operator=(const X11KeyGrabber &) = delete;

    // Whether the application talks to an X server.
    static bool isAvailable();

    // Grabs the key of `keysym` with exactly the X modifier `mask` (also while Num Lock or Caps Lock
    // is on) and reports its presses under `identifier`. False when there is no X server, no key
    // makes the symbol, or the server refuses (another client holds the combination).
    bool grab(quint32 identifier, quint32 keysym, quint16 mask);
    void ungrab(quint32 identifier);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void pressed(quint32 identifier);

private:
    struct Grab {
        quint8 keycode;
        quint16 mask;
    };
    QHash<quint32, Grab> m_grabs;
};
