// The run's results as text-drawing ratios: a console reporter that also
// keeps each benchmark's time, and the summary printed after the run.
#ifndef ZORVIK_BENCH_SUMMARY_H
#define ZORVIK_BENCH_SUMMARY_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// The console output as usual, and each benchmark's CPU time per
// iteration in nanoseconds, by registered name: the median of its
// repetitions when it was repeated, else its one run.
struct KeepingReporter : benchmark::ConsoleReporter {
    using ConsoleReporter::ConsoleReporter;
    std::map<std::string, double> nanoseconds;
    std::map<std::string, bool> from_median;
    void ReportRuns(const std::vector<Run>& runs) override;
};

// For each game text: SDL_ttf's time over FontDrawText's (the speed-up)
// and FontDrawText's over the prerendered blit (the distance from the
// floor), for the picture as loaded and in display format; the medians
// over the texts; and whether each goal is met. Texts whose benchmarks
// did not run (filtered out) are left out, or only their as-loaded part.
void PrintTextSummary(const KeepingReporter& reporter);

#endif
