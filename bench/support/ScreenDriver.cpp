/*
 * Plays the part of a user at an X desktop: it sends fake key events, finds and raises windows,
 * and reads screen pixels back to see what changed. The constructor opens the display connection
 * and looks up the XTEST call, and isReady() tells whether both were obtained. Ask it first, since
 * key() checks it itself while the window and pixel methods use the connection directly. key() and
 * type() go through keycode() and press(), while waitFor() and settle() poll grab() and judge the
 * Pixels it returns.
 */
#include "bench/support/ScreenDriver.h"

#include <QStringList>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// XTEST is found at run time: the library comes with the X client programs every desktop has,
// its headers need not be installed.
constexpr const char *xtestLibrary = "libXtst.so.6";

Window rootOf(Display *display) {
    return DefaultRootWindow(display);
}

} // namespace

ScreenDriver::ScreenDriver() : m_display(XOpenDisplay(nullptr)) {
    m_xtest = dlopen(xtestLibrary, RTLD_NOW | RTLD_LOCAL);
    if (m_xtest)
        m_fakeKey = reinterpret_cast<int (*)(Display *, unsigned int, int, unsigned long)>(dlsym(m_xtest, "XTestFakeKeyEvent"));
}

ScreenDriver::~ScreenDriver() {
    // The display is closed before the library is unloaded, because XCloseDisplay calls the close
    // hooks that extension libraries registered on the connection, and that code must still be
    // mapped.
    if (m_display)
        XCloseDisplay(m_display);
    if (m_xtest)
        dlclose(m_xtest);
}

bool ScreenDriver::isReady() const {
    return m_display && m_fakeKey;
}

// Reads the rectangle from the root window, so it shows whatever is on screen there, whichever
// program drew it. When the server gives no image, the result keeps `rect` but has empty data.
ScreenDriver::Pixels ScreenDriver::grab(const QRect &rect) const {
    Pixels pixels{rect, {}};
    XImage *image = XGetImage(m_display, rootOf(m_display), rect.x(), rect.y(), unsigned(rect.width()),
                              unsigned(rect.height()), AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.data.resize(qsizetype(rect.width()) * rect.height() * 4);
    auto *out = reinterpret_cast<quint32 *>(pixels.data.data());
    for (int y = 0; y < rect.height(); ++y) {
        if (image->bits_per_pixel == 32) {
            // Copied row by row, since the server may pad its rows while ours are packed:
            // bytes_per_line can exceed width * 4.
            std::memcpy(out + qsizetype(y) * rect.width(), image->data + qsizetype(y) * image->bytes_per_line,
                        std::size_t(rect.width()) * 4);
        } else {
            for (int x = 0; x < rect.width(); ++x)
                out[qsizetype(y) * rect.width() + x] = quint32(XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    return pixels;
}

int ScreenDriver::Pixels::changedFrom(const Pixels &other) const {
    // Grabs of different sizes cannot be compared pixel by pixel, so all of this one counts as
    // changed: 10 x 10 pixels against an empty grab give 400 / 4 = 100.
    if (other.data.size() != data.size())
        return int(data.size() / 4);
    const auto *a = reinterpret_cast<const quint32 *>(data.constData());
    const auto *b = reinterpret_cast<const quint32 *>(other.data.constData());
    int changed = 0;
    for (qsizetype i = 0, n = data.size() / 4; i < n; ++i)
        changed += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
    return changed;
}

int ScreenDriver::Pixels::ink() const {
    const auto *p = reinterpret_cast<const quint32 *>(data.constData());
    int dark = 0;
    for (qsizetype i = 0, n = data.size() / 4; i < n; ++i) {
        const quint32 c = p[i];
        // Weighted brightness from 0 to 255, the weights 11, 16 and 5 adding up to 32. Pure red
        // gives 255 * 11 / 32 = 87 and counts as dark; pure green gives 127 and does not.
        dark += ((c >> 16 & 0xFF) * 11 + (c >> 8 & 0xFF) * 16 + (c & 0xFF) * 5) / 32 < 110;
    }
    return dark;
}

QRect ScreenDriver::Pixels::changedRect(const Pixels &other) const {
    if (other.data.size() != data.size())
        return rect;
    const auto *a = reinterpret_cast<const quint32 *>(data.constData());
    const auto *b = reinterpret_cast<const quint32 *>(other.data.constData());
    // Starts null, and uniting a null rectangle with a pixel gives that pixel, so equal grabs
    // answer a null rectangle. Changes at (2, 3) and (5, 3) give one 4 x 1 rectangle.
    QRect changed;
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            const qsizetype i = qsizetype(y) * rect.width() + x;
            if ((a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu))
                changed |= QRect(rect.x() + x, rect.y() + y, 1, 1);
        }
    }
    return changed;
}

unsigned long ScreenDriver::keycode(const QString &name, bool &shifted) const {
    QString symbol = name;
    if (name == u" ")
        symbol = QStringLiteral("space");
    // An upper-case letter shares its key with the lower-case one, so the caller has to hold Shift
    // for it. Names such as "F5" are longer than one character and never ask for Shift.
    shifted = name.size() == 1 && name.at(0).isUpper();
    const KeySym sym = XStringToKeysym(symbol.toLatin1().constData());
    // Answers 0 for a name X does not know or a symbol on no key; press() ignores that code.
    return sym == NoSymbol ? 0 : XKeysymToKeycode(m_display, sym);
}

void ScreenDriver::press(unsigned long code, bool down) const {
    if (code != 0)
        m_fakeKey(m_display, unsigned(code), down, 0);
}

void ScreenDriver::key(const QString &combination) const {
    if (!isReady())
        return;
    // "ctrl+shift+x" splits into the modifiers ctrl and shift and the key x. A prefix other than
    // these two is taken as Alt.
    QStringList parts = combination.split(u'+');
    const QString last = parts.takeLast();
    std::vector<unsigned long> held;
    for (const QString &modifier : std::as_const(parts)) {
        const char *name = modifier == u"ctrl" ? "Control_L" : modifier == u"shift" ? "Shift_L" : "Alt_L";
        held.push_back(XKeysymToKeycode(m_display, XStringToKeysym(name)));
    }
    bool shifted = false;
    const unsigned long code = keycode(last, shifted);
    if (shifted)
        held.push_back(XKeysymToKeycode(m_display, XStringToKeysym("Shift_L")));
    for (unsigned long modifier : held)
        press(modifier, true);
    press(code, true);
    press(code, false);
    // Modifiers go up in the reverse order of going down, after the key itself, so the key is seen
    // with all of them held.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        press(*it, false);
    // Xlib buffers requests and nothing here waits for a reply, so without the flush the keys
    // could stay in this process.
    XFlush(m_display);
}

void ScreenDriver::type(const QString &text) const {
    for (const QChar c : text) {
        key(QString(c));
        // As fast as a quick typist, and never faster than the server takes keys.
        QThread::msleep(15);
    }
}

std::optional<unsigned long> ScreenDriver::mainWindowOf(qint64 pid) const {
    // The atom is looked up, not created: if it does not exist yet, no window can carry the
    // property.
    const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return std::nullopt;
    Window rootReturn = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, rootOf(m_display), &rootReturn, &parent, &children, &count))
        return std::nullopt;
    std::optional<unsigned long> best;
    qint64 bestArea = 0;
    for (unsigned int i = 0; i < count; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char *value = nullptr;
        if (XGetWindowProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &value) != Success || !value)
            continue;
        // Xlib hands 32-bit property items over as unsigned long, even where that is 64 bits wide,
        // hence the cast. -1 matches no real process.
        const qint64 owner = items == 1 ? qint64(*reinterpret_cast<unsigned long *>(value)) : -1;
        XFree(value);
        XWindowAttributes attributes;
        if (owner != pid || !XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        const qint64 area = qint64(attributes.width) * attributes.height;
        // A process may own several visible windows, such as tooltips; 800 x 600 = 480000 beats
        // 200 x 100 = 20000. Of equal areas the first one stays.
        if (area > bestArea) {
            bestArea = area;
            best = children[i];
        }
    }
    if (children)
        XFree(children);
    return best;
}

QRect ScreenDriver::geometry(unsigned long window) const {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    // The window's own x and y are relative to its parent, so its corner (0, 0) is translated to
    // the root to get screen coordinates.
    XTranslateCoordinates(m_display, window, rootOf(m_display), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

void ScreenDriver::activate(unsigned long window) const {
    XRaiseWindow(m_display, window);
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    // Waits until the server has handled both requests, so keys sent next find the focus already
    // moved.
    XSync(m_display, False);
}

std::optional<ScreenDriver::Clock::time_point> ScreenDriver::waitFor(const QRect &rect,
                                                                     const std::function<bool(const Pixels &)> &done,
                                                                     std::chrono::milliseconds limit) const {
    const Clock::time_point end = Clock::now() + limit;
    while (Clock::now() < end) {
        const Pixels now = grab(rect);
        // Taken after the grab but before `done` runs, so the cost of judging the pixels is not
        // part of the measured time.
        const Clock::time_point seen = Clock::now();
        if (done(now))
            return seen;
    }
    return std::nullopt;
}

bool ScreenDriver::settle(const QRect &rect, std::chrono::milliseconds quiet, std::chrono::milliseconds limit,
                          int noise) const {
    const Clock::time_point end = Clock::now() + limit;
    // `last` is replaced only when the change exceeds `noise`, so slow drift adds up against one
    // reference. With noise 5, two steps of 3 different pixels each make 6 and restart the quiet
    // period.
    Pixels last = grab(rect);
    Clock::time_point stable = Clock::now();
    while (Clock::now() < end) {
        QThread::msleep(20);
        Pixels now = grab(rect);
        if (now.changedFrom(last) > noise) {
            last = std::move(now);
            stable = Clock::now();
        } else if (Clock::now() - stable >= quiet) {
            return true;
        }
    }
    return false;
}
