/*
 * Registers key combinations with the X server and turns their presses into a signal. A grab
 * translates a symbol to a key code, asks the server for it once per lock-key state and records it
 * in m_grabs; the event filter looks arriving presses up in that table, and ungrabbing, also done
 * on destruction, gives the keys back. The application object must exist before the grabber is
 * built, or no filter is installed and presses go unseen.
 */
#include "platform/X11KeyGrabber.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void *pointer) const { std::free(pointer); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t *connection() {
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t *connection) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem > 0 ? screens.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

// The first key code whose mapping holds the symbol.
std::optional<quint8> keycodeFor(xcb_connection_t *connection, quint32 keysym) {
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const quint8 first = setup->min_keycode;
    // The range is inclusive: codes 8 to 255 make 248 keys, which still fits the quint8 the
    // request takes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, first, static_cast<quint8>(count)), nullptr));
    if (!mapping)
        return std::nullopt;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    for (int key = 0; key < count; ++key) {
        // The unshifted and shifted symbols of the key's first group.
        for (int column = 0; column < std::min(perKey, 2); ++column) {
            // The reply is one flat table with perKey symbols for each key: with 7 per key, key 30
            // starts at index 210, and a first code of 8 makes it key code 38.
            if (symbols[key * perKey + column] == keysym)
                return static_cast<quint8>(first + key);
        }
    }
    return std::nullopt;
}

constexpr quint16 capsLockMask = XCB_MOD_MASK_LOCK;
constexpr quint16 numLockMask = XCB_MOD_MASK_2;
// The server matches modifiers exactly, so a combination is grabbed once for each state of the two
// locks. The undo in grab and the loop in ungrab must walk the same list, or a variant stays held.
constexpr quint16 lockMasks[] = {0, capsLockMask, numLockMask, capsLockMask | numLockMask};

}

X11KeyGrabber::X11KeyGrabber() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

X11KeyGrabber::~X11KeyGrabber() {
    // A copy of the keys, because ungrab erases from m_grabs during the loop.
    const QList<quint32> identifiers = m_grabs.keys();
    for (const quint32 identifier : identifiers)
        ungrab(identifier);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11KeyGrabber::isAvailable() {
    return connection() != nullptr;
}

bool X11KeyGrabber::grab(quint32 identifier, quint32 keysym, quint16 mask) {
    xcb_connection_t *x = connection();
    if (!x || m_grabs.contains(identifier))
        return false;
    const xcb_window_t root = rootWindow(x);
    const std::optional<quint8> keycode = keycodeFor(x, keysym);
    if (root == XCB_WINDOW_NONE || !keycode)
        return false;
    xcb_void_cookie_t cookies[std::size(lockMasks)];
    for (std::size_t i = 0; i < std::size(lockMasks); ++i)
        cookies[i] = xcb_grab_key_checked(x, 0, root, mask | lockMasks[i], *keycode, XCB_GRAB_MODE_ASYNC,
                                          XCB_GRAB_MODE_ASYNC);
    bool refused = false;
    // The loop goes on after a refusal, so that the result of each checked request is collected.
    for (const xcb_void_cookie_t cookie : cookies) {
        if (XcbReply<xcb_generic_error_t> error(xcb_request_check(x, cookie)); error)
            refused = true;
    }
    if (refused) {
        // A partial grab would leave the combination half-held.
        for (const quint16 lock : lockMasks)
            xcb_ungrab_key(x, *keycode, root, mask | lock);
        xcb_flush(x);
        return false;
    }
    m_grabs.insert(identifier, Grab{*keycode, mask});
    return true;
}

void X11KeyGrabber::ungrab(quint32 identifier) {
    const auto found = m_grabs.constFind(identifier);
    if (found == m_grabs.constEnd())
        return;
    // Copied first, since the erase invalidates the iterator.
    const Grab grab = *found;
    m_grabs.erase(found);
    xcb_connection_t *x = connection();
    if (!x)
        return;
    const xcb_window_t root = rootWindow(x);
    for (const quint16 lock : lockMasks)
        xcb_ungrab_key(x, grab.keycode, root, grab.mask | lock);
    xcb_flush(x);
}

bool X11KeyGrabber::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (m_grabs.isEmpty() || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    // Drops the lock bits and the mouse-button bits above the low byte: Control+Alt with Num Lock
    // on arrives as 0x1c and is compared as 0x0c.
    const quint16 state = press->state & ~(capsLockMask | numLockMask) & 0xff;
    for (auto grab = m_grabs.cbegin(); grab != m_grabs.cend(); ++grab) {
        if (grab->keycode == press->detail && grab->mask == state) {
            emit pressed(grab.key());
            // Returning right after the signal leaves the iterator unused in case a slot changed
            // m_grabs; true stops further handling of the event.
            return true;
        }
    }
    return false;
}
