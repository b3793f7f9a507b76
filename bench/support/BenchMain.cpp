/*
 * Runs the benchmarks chosen on the command line inside a Qt application. The test environment is
 * prepared before that application exists and cleaned up after the inner block has destroyed it.
 */
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#ifdef QUIRNEL_BENCH_WIDGETS
#include "app/Helpers/WebViewScene.h"
#include "app/View/PreviewSchemeHandler.h"

#include <QApplication>
using BenchApplication = QApplication;
#else
#include <QGuiApplication>
using BenchApplication = QGuiApplication;
#endif

int main(int argc, char **argv) {
    TestEnvironment::prepare();
    {
#ifdef QUIRNEL_BENCH_WIDGETS
        WebViewScene::useSoftwareDrawing();
        PreviewSchemeHandler::registerScheme();
#endif
        BenchApplication app(argc, argv);
#ifdef QUIRNEL_BENCH_WIDGETS
        WebViewScene::applicationMade();
#endif
        // Takes the flags it knows out of argv, so the check below sees just the leftovers.
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    TestEnvironment::cleanUp();
    return 0;
}
