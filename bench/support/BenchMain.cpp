#include "tests/support/TestEnvironment.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv) {
    TestEnvironment::prepare();
    {
        QGuiApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    TestEnvironment::cleanUp();
    return 0;
}
