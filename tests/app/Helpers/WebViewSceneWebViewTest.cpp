#include "tests/app/View/PreviewWebViewSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using PreviewWebViewSupport::waitUntil;

namespace {

int darkPixels(const QImage &image) {
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
        }
    }
    return dark;
}

// A GL driver mapped into this process (the dispatch libraries Qt links are not one).
bool glDriverLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return true;
    const QByteArray all = maps.readAll();
    return all.contains("_mesa.so") || all.contains("_dri.so") || all.contains("libLLVM");
}

} // namespace

// A preview joining a window that is already on screen, as the first note of a first start does:
// the window stays the one the X server has and keeps its raster picture, and the page is drawn,
// all without a GL driver. (The test main draws web views as the app's main does.)
TEST(WebViewSceneWebViewTest, APageJoiningAShownWindowKeepsIt) {
    EXPECT_FALSE(glDriverLoaded()) << "the application object loaded a GL driver no view uses";
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) << "programs the app opens would get no OpenGL";
    QWidget window;
    window.resize(600, 400);
    auto *layout = new QVBoxLayout(&window);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    const WId before = window.winId();

    auto *view = new QWebEngineView(&window);
    layout->addWidget(view);
    bool loaded = false;
    QObject::connect(view, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    view->setHtml(QStringLiteral("<body style='margin:0;background:#fff'>"
                                 "<div style='background:#000;width:400px;height:300px'></div></body>"));
    view->show();
    ASSERT_TRUE(waitUntil([&] { return loaded; }));

    QScreen *screen = window.screen();
    ASSERT_NE(screen, nullptr);
    // Grabbed from the X server: what a person sees, not what the widget would paint.
    EXPECT_TRUE(waitUntil([&] { return darkPixels(screen->grabWindow(window.winId()).toImage()) > 10000; }, 10000))
        << "the loaded page never reached the screen";
    EXPECT_EQ(window.winId(), before) << "the window was built again when the page joined it";
    EXPECT_EQ(window.windowHandle()->surfaceType(), QSurface::RasterSurface)
        << "the page made every repaint of the window compose it through OpenGL";
    EXPECT_FALSE(glDriverLoaded()) << "the page loaded a GL driver";
}
