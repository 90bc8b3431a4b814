// zorvik_bench: the font module's, the game's and the scaled screen's
// benchmarks on SDL's dummy video driver, followed by a summary of the
// text-drawing ratios and goals. Takes Google Benchmark's usual options
// (--benchmark_filter, --benchmark_repetitions, ...). Exit status 1 when
// set-up fails.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench_setup.h"
#include "game_bench.h"
#include "scale_bench.h"
#include "summary.h"
#include "text_bench.h"

int main(int argc, char** argv) {
    BenchSetup setup{};
    if (!OpenBenchSetup(setup) || !RegisterTextBenchmarks()) {
        return 1;
    }
    RegisterGameBenchmarks();
    RegisterScaleBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Colours only on a terminal, so that a saved run reads as plain text.
    KeepingReporter reporter(isatty(STDOUT_FILENO) != 0 ? KeepingReporter::OO_ColorTabular
                                                        : KeepingReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSizeMatch();
    PrintTextSummary(reporter);
    benchmark::Shutdown();
    FreeTextBenchmarks();
    CloseBenchSetup(setup);
    return 0;
}
