#include "app/Helpers/WebViewScene.h"

#include <QByteArray>
#include <QtGlobal>

void WebViewScene::useSoftwareDrawing() {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", QByteArrayLiteral("software"));
}
