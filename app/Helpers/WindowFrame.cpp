/*
 * Converts window frames to and from JSON, fits them to the screens and sets them on windows.
 * place() sets a frame at once with the margins known so far. If the window is not exposed yet, it
 * also leaves a FramedWatch, which waits for the first exposure of the native window, fits the
 * frame again with the margins known then and deletes itself.
 */
#include "app/Helpers/WindowFrame.h"

#include "app/Helpers/ScreenPlacement.h"
#include "platform/Log.h"

#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace {

constexpr double largest = 1e6;

std::optional<int> whole(const QJsonValue &value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range check comes before the cast, which would be undefined for a number too large for
    // int. 12.0 passes as 12, while 12.5 is refused.
    if (!std::isfinite(number) || std::abs(number) > largest || number != std::trunc(number))
        return std::nullopt;
    return static_cast<int>(number);
}

QString shown(const QJsonValue &value) {
    // One line, and short: the value may be anything.
    const QJsonDocument document = value.isObject() ? QJsonDocument(value.toObject())
                                   : value.isArray() ? QJsonDocument(value.toArray())
                                                     : QJsonDocument(QJsonArray{value});
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact)).left(200);
}

bool isFramed(const QWidget &window) {
    const QWindow *handle = window.windowHandle();
    return handle && handle->isExposed();
}

// Waits for the window's first exposure: by then the desktop has framed it, and the frame placed
// last is checked again with the margins the window really has. A frame given since by other
// means stands.
class FramedWatch : public QObject {
public:
    // The window is the parent, so the watch goes with it. The object name lets of() find it
    // again.
    explicit FramedWatch(QWidget &window) : QObject(&window), m_window(&window) {
        setObjectName(name());
        window.installEventFilter(this);
        watchHandle();
    }

    static QString name() { return QStringLiteral("framedWatch"); }
    static FramedWatch *of(QWidget &window) {
        // The cast holds as long as no other direct child of the window carries this name.
        return static_cast<FramedWatch *>(window.findChild<QObject *>(name(), Qt::FindDirectChildrenOnly));
    }

    void placed(const QRect &frame) { m_placed = frame; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_window && event->type() == QEvent::Show) {
            // The native window may be created only when the widget is shown, so it is looked for
            // again here.
            watchHandle();
        } else if (m_handle && watched == m_handle && event->type() == QEvent::Expose && m_handle->isExposed()) {
            // The filters come off before fit(), whose setGeometry() can cause further events.
            // Deletion is deferred because this object is still handling one.
            m_window->removeEventFilter(this);
            m_handle->removeEventFilter(this);
            fit();
            deleteLater();
        }
        // The watch only observes, so the event goes on to its receiver.
        return false;
    }

private:
    void fit() {
        QWidget &window = *m_window;
        // Given another frame since, or one the desktop decides (maximised, full screen): left so.
        const Qt::WindowStates ownFrame = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
        // A geometry that differs from the one place() left means something else has moved or
        // resized the window.
        if (window.geometry() != m_placed || window.windowState() & ownFrame)
            return;
        const QRect placed = WindowFrame::restored(m_placed, WindowFrame::margins(window), ScreenPlacement::availableAreas());
        if (placed != m_placed)
            window.setGeometry(placed);
    }

    void watchHandle() {
        // One native window is watched; later calls keep the first while it exists.
        if (m_handle || !m_window->windowHandle())
            return;
        m_handle = m_window->windowHandle();
        m_handle->installEventFilter(this);
    }

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    QRect m_placed;
};

} // namespace

namespace WindowFrame {

QJsonObject toJson(const QRect &frame) {
    return {{QStringLiteral("x"), frame.x()},
            {QStringLiteral("y"), frame.y()},
            {QStringLiteral("width"), frame.width()},
            {QStringLiteral("height"), frame.height()}};
}

std::optional<QRect> fromJson(const QJsonValue &value, const QString &source) {
    // A value that is no object gives an empty one here, whose missing members whole() refuses, so
    // it ends at the log line as well.
    const QJsonObject frame = value.toObject();
    const auto x = whole(frame.value(QLatin1String("x")));
    const auto y = whole(frame.value(QLatin1String("y")));
    const auto width = whole(frame.value(QLatin1String("width")));
    const auto height = whole(frame.value(QLatin1String("height")));
    if (value.isObject() && x && y && width && height && *width > 0 && *height > 0)
        return QRect(*x, *y, *width, *height);
    Log::line(QStringLiteral("Window frame ignored in ") + source + QStringLiteral(": ") + shown(value));
    return std::nullopt;
}

QRect restored(const QRect &frame, const QMargins &margins, const QList<QRect> &availableAreas) {
    // The margins are added for the check and taken off again. With a title bar of 30, a frame at
    // y = 10 on an area starting at 0 has its outer top at -20; that moves to 0, and the frame
    // comes back at y = 30.
    return ScreenPlacement::onScreen(frame + margins, availableAreas) - margins;
}

QRect centred(const QRect &available, const QMargins &margins, const QSize &size) {
    const QSize room = (available - margins).size();
    // What is left over is halved: a width of 800 in a room of 1000 starts 100 to the right of the
    // left margin.
    const QSize fitting = size.boundedTo(room);
    return {QPoint(available.left() + margins.left() + (room.width() - fitting.width()) / 2,
                   available.top() + margins.top() + (room.height() - fitting.height()) / 2),
            fitting};
}

QRect of(const QWidget &window) {
    const bool enlarged = window.isMaximized() || window.isFullScreen();
    // An enlarged window without a valid normal geometry gives its present one.
    return enlarged && window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
}

QMargins margins(const QWidget &window) {
    const QWindow *handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void place(QWidget &window, const QRect &frame) {
    window.setGeometry(restored(frame, margins(window), ScreenPlacement::availableAreas()));
    if (isFramed(window))
        return;
    // The geometry the window now has is remembered, not the frame passed in, because restored()
    // may have changed it and fit() compares with what was set. A second call before exposure
    // reuses the watch, so the last frame counts.
    FramedWatch *watch = FramedWatch::of(window);
    (watch ? watch : new FramedWatch(window))->placed(window.geometry());
}

}
