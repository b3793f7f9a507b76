#include "app/Helpers/WebViewScene.h"

#include <QByteArray>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>

namespace {

constexpr char xcbGL[] = "QT_XCB_GL_INTEGRATION";
bool g_xcbGLHidden = false;
QtMessageHandler g_previousHandler = nullptr;

// What the web engine's start-up and its first page say of the OpenGL they do not use.
void dropMissingGL(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtWarningMsg && (message.startsWith(u"QXcbIntegration: Cannot create platform OpenGL context") ||
                                 message == u"No suitable graphics backend found"))
        return;
    g_previousHandler(type, context, message);
}

} // namespace

void WebViewScene::useSoftwareDrawing() {
    // The scene is set in the process, not its environment, so programs the app opens draw as they
    // would.
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The web engine still makes a shared OpenGL context while the application object is made,
    // which on X11 loads the GL driver. The X11 platform picks its GL once, for that first context:
    // told there is none, it loads nothing. A choice the user made is kept.
    if (qEnvironmentVariableIsSet(xcbGL))
        return;
    qputenv(xcbGL, "none");
    g_xcbGLHidden = true;
    g_previousHandler = qInstallMessageHandler(dropMissingGL);
}

void WebViewScene::applicationMade() {
    if (g_xcbGLHidden)
        qunsetenv(xcbGL);
    g_xcbGLHidden = false;
}
