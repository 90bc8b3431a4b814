/*
 * Times CopyScaledUp on two source areas at each scale above kSmallestScale.
 * RegisterScaleBenchmarks only queues the cases; CopyArea runs later, when the library runs them,
 * and reads Bench().screen again then, so the screen must still exist.
 */
#include "scale_bench.h"

#include <benchmark/benchmark.h>

#include <string>

#include "bench_setup.h"
#include "command_line.h"
#include "geometry.h"
#include "scaled_screen.h"

namespace {

// Copies area of the benchmark screen onto a window scale times its
// size, made once for the benchmark, in the screen's format.
void CopyArea(benchmark::State& state, SDL_Rect area, int scale) {
    SDL_Surface* screen = Bench().screen;
    const SDL_PixelFormat& format = *screen->format;
    SDL_Surface* window = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w * scale, screen->h * scale,
                                               format.BitsPerPixel, format.Rmask, format.Gmask,
                                               format.Bmask, format.Amask);
    // Returning before the loop marks the run as failed and keeps a null window from CopyScaledUp.
    if (window == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state) {
        CopyScaledUp(screen, area, scale, window);
        benchmark::DoNotOptimize(window->pixels);
    }
    SDL_FreeSurface(window);
}

}  // namespace

void RegisterScaleBenchmarks() {
    // SDL_Rect's sizes are 16-bit, and braces refuse an implicit narrowing from int, hence the
    // casts.
    const SDL_Rect whole{0, 0, static_cast<Uint16>(Bench().screen->w),
                         static_cast<Uint16>(Bench().screen->h)};
    for (int scale = kSmallestScale + 1; scale <= kLargestScale; ++scale) {
        const std::string suffix = "/scale_" + std::to_string(scale);
        // The area and scale are kept by value, so these locals may be gone when the benchmark
        // runs.
        benchmark::RegisterBenchmark(("CopyScaledUp/whole_screen" + suffix).c_str(), CopyArea,
                                     whole, scale)
            ->Apply(Repeated);
        benchmark::RegisterBenchmark(("CopyScaledUp/menu_strip" + suffix).c_str(), CopyArea,
                                     kMenuStrip, scale)
            ->Apply(Repeated);
    }
}
