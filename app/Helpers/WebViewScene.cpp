#include "app/Helpers/WebViewScene.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>

void WebViewScene::useSoftwareDrawing() {
    // Set in the process, not its environment, so programs the app opens draw as they would.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}
