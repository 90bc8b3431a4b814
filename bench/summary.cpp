/*
 * Keeps one CPU time per benchmark name while results are reported, then turns the times into
 * ratios and judges them against the goals. ReportRuns fills the reporter's maps, so
 * PrintTextSummary has to come after the run. It finds the times through the name functions of
 * text_bench.h, prints a row per text and gathers the ratios for PrintGoals.
 */
#include "summary.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_setup.h"
#include "text_bench.h"

namespace {

// Goals: SDL_ttf's render and blit at least this many times slower than
// FontDrawText for each text and for the median, and FontDrawText at most
// this many times the prerendered blit (median).
constexpr double kEachSpeedUp = 1.5;
constexpr double kMedianSpeedUp = 2.0;
constexpr double kMedianOverFloor = 1.3;

// Both vectors grow together, one entry per text, so PrintGoals needs to test only one for
// emptiness.
struct Ratios {
    std::vector<double> speed_up;    // SDL_ttf / FontDrawText
    std::vector<double> over_floor;  // FontDrawText / prerendered blit
};

// Sorts its own copy. The vector must not be empty, or middle - 1 wraps around. An even count
// averages the middle two: 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

void PrintGoals(const char* variant, const Ratios& ratios) {
    // With no ratios there is no least element to dereference and no median to take.
    if (ratios.speed_up.empty()) {
        return;
    }
    const double slowest = *std::min_element(ratios.speed_up.begin(), ratios.speed_up.end());
    const double speed_up = Median(ratios.speed_up);
    const double over_floor = Median(ratios.over_floor);
    // Verdicts use the unrounded ratios: a median speed-up of 1.996 prints as 2.00x yet is MISSED.
    std::printf(
        "  %-15s median speed-up %.2fx (goal >= %.1fx: %s), least %.2fx (goal >= %.1fx: "
        "%s), median over floor %.2fx (goal <= %.1fx: %s)\n",
        variant, speed_up, kMedianSpeedUp, Verdict(speed_up >= kMedianSpeedUp), slowest,
        kEachSpeedUp, Verdict(slowest >= kEachSpeedUp), over_floor, kMedianOverFloor,
        Verdict(over_floor <= kMedianOverFloor));
}

// A run that failed or was skipped has no time to keep. Google Benchmark
// 1.8 replaced the flag error_occurred with the field skipped; Debian 12
// has 1.7, Debian 13 has 1.9.
template <typename BenchmarkRun>
bool DidNotRun(const BenchmarkRun& run) {
    // The branch not taken is discarded at compile time, so the field this library lacks is no
    // error there.
    if constexpr (requires { run.error_occurred; }) {
        return run.error_occurred;
    } else {
        return static_cast<int>(run.skipped) != 0;
    }
}

}  // namespace

void KeepingReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // The name without suffixes such as _median, so repetitions and their median share one
        // key.
        const std::string name = run.run_name.function_name;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // A single run is kept only until a median arrives, which then replaces it and is not
        // overwritten. Looking up a new name in from_median adds it as false.
        if (DidNotRun(run) || (run.run_type == Run::RT_Aggregate && !median) ||
            (!median && from_median[name])) {
            continue;
        }
        // The multiplier is units per second: 2.5 microseconds give 2.5 / 1e6 * 1e9 = 2500 ns.
        nanoseconds[name] =
            run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        from_median[name] = median;
    }
}

void PrintTextSummary(const KeepingReporter& reporter) {
    const auto& times = reporter.nanoseconds;
    Ratios as_loaded;
    Ratios display_format;
    std::printf(
        "\nText drawing, ns per call (speed-up = SDL_ttf / FontDrawText, floor ratio = "
        "FontDrawText / prerendered blit):\n");
    std::printf("  %-11s %9s %9s %9s %9s | %-23s | %-23s\n", "text", "as_loaded", "display",
                "SDL_ttf", "floor", "as loaded: speed-up floor", "display: speed-up floor");
    for (const char* text : kGameTexts) {
        const auto loaded = times.find(FontAsLoadedName(text));
        const auto display = times.find(FontDisplayFormatName(text));
        const auto true_type = times.find(TrueTypeName(text));
        const auto floor = times.find(PrerenderedName(text));
        // These three are needed for a row, so a text lacking one is dropped even if its as-loaded
        // time exists.
        if (display == times.end() || true_type == times.end() || floor == times.end()) {
            continue;
        }
        const bool with_loaded = loaded != times.end();
        // For example, 3000 ns for SDL_ttf, 1000 for display and 800 for the floor give 3.00 and
        // 1.25.
        display_format.speed_up.push_back(true_type->second / display->second);
        display_format.over_floor.push_back(display->second / floor->second);
        if (with_loaded) {
            as_loaded.speed_up.push_back(true_type->second / loaded->second);
            as_loaded.over_floor.push_back(loaded->second / floor->second);
            std::printf("  %-11s %9.0f", text, loaded->second);
        } else {
            std::printf("  %-11s %9s", text, "-");
        }
        std::printf(" %9.0f %9.0f %9.0f | ", display->second, true_type->second, floor->second);
        if (with_loaded) {
            std::printf("%9.2fx %11.2fx | ", as_loaded.speed_up.back(),
                        as_loaded.over_floor.back());
        } else {
            // 23 columns, the width of the two ratios it replaces: 9 + 1 + 1 + 11 + 1.
            std::printf("%23s | ", "-");
        }
        std::printf("%9.2fx %11.2fx\n", display_format.speed_up.back(),
                    display_format.over_floor.back());
    }
    PrintGoals("as loaded:", as_loaded);
    PrintGoals("display format:", display_format);
}
