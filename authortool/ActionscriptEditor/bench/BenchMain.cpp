// The benchmarks, then the end of the application they made.
#include <benchmark/benchmark.h>

#include "ActionscriptEditor/bench/BenchApplication.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    codeeditorbench::EndApplication();
    return 0;
}
