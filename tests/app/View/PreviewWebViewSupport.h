#pragma once

// Real preview pages in real web views under Xvfb: notes in a temporary folder, views loaded and
// waited for, scripts run in the page's or the app's script world, real clicks at an element.

#include "app/View/MPreviewPage.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/PreviewPage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace PreviewWebViewSupport {

constexpr quint32 pageWorld = 0; // the page's own scripts

inline void pause(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

inline bool waitUntil(const std::function<bool()> &condition, int milliseconds = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        pause(20);
    }
    return true;
}

inline QVariant evaluate(QWebEngineView &view, const QString &script, quint32 world = pageWorld) {
    QVariant result;
    bool done = false;
    view.page()->runJavaScript(script, world, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    waitUntil([&] { return done; }, 10000);
    return result;
}

inline bool waitFor(QWebEngineView &view, const QString &expression, quint32 world = pageWorld) {
    return waitUntil([&] { return evaluate(view, QStringLiteral("!!(") + expression + u')', world).toBool(); });
}

// Two animation frames of the page have passed: what it laid out before is drawn.
inline bool framesDrawn(QWebEngineView &view) {
    evaluate(view, QStringLiteral("window.testFramesDrawn = false; requestAnimationFrame(function () {"
                                  " requestAnimationFrame(function () { window.testFramesDrawn = true; }); }); true"));
    return waitFor(view, QStringLiteral("window.testFramesDrawn === true"));
}

// A real click at the centre of the first element the selector finds, scrolled into view.
inline bool clickAt(QWebEngineView &view, const QString &selector) {
    const QVariantList rect = evaluate(view, QStringLiteral("(function () { var e = document.querySelector('%1');"
                                                            " if (!e) return null; e.scrollIntoView({block: 'center'});"
                                                            " var r = e.getBoundingClientRect();"
                                                            " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                                                 .arg(selector))
                                  .toList();
    if (rect.size() != 2 || !view.focusProxy())
        return false;
    // The click lands where the scrolled page is drawn.
    if (!framesDrawn(view))
        return false;
    const QPoint at(qRound(rect[0].toDouble()), qRound(rect[1].toDouble()));
    QTest::mouseClick(view.focusProxy(), Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

inline std::shared_ptr<Note> writeNote(const std::shared_ptr<Project> &folder, const QString &name, const QByteArray &text) {
    const QString path = folder->url.toLocalFile() + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    auto made = std::make_shared<Note>(QUrl::fromLocalFile(path), folder);
    made->load(true);
    return made;
}

inline QByteArray onDisk(const Note &note) {
    QFile file(note.url().toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A red square at `path`.
inline void writeImage(const QString &path) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(image.save(path));
}

// Two screenshots in one, the first on the left.
inline QImage sideBySide(const QImage &left, const QImage &right, const QColor &background) {
    QImage both(left.width() + right.width(), std::max(left.height(), right.height()), QImage::Format_RGB32);
    both.fill(background);
    QPainter painter(&both);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width(), 0, right);
    return both;
}

inline QString screenshotsFolder() {
    const QString shots = QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots");
    QDir().mkpath(shots);
    return shots;
}

} // namespace PreviewWebViewSupport
