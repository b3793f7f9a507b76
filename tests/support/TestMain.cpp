/*
 * Runs the tests inside one Qt application, with the environment prepared before Qt reads it and
 * the temporary home removed last.
 */
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef QUIRNEL_TEST_WIDGETS
#include "app/Helpers/WebViewScene.h"
#include "app/View/PreviewSchemeHandler.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char **argv) {
    TestEnvironment::prepare();
    int result = 0;
    {
#ifdef QUIRNEL_TEST_WIDGETS
        WebViewScene::useSoftwareDrawing();
        PreviewSchemeHandler::registerScheme();
#endif
        // Lives in the inner block, so it is destroyed before cleanUp() deletes the home.
        TestApplication app(argc, argv);
#ifdef QUIRNEL_TEST_WIDGETS
        WebViewScene::applicationMade();
#endif
        ::testing::InitGoogleMock(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    TestEnvironment::cleanUp();
    return result;
}
