// What every benchmark draws with: the 32-bit screen of SDL's dummy video
// driver and the game's two pictures, set up once for the whole run.
#ifndef ZORVIK_BENCH_BENCH_SETUP_H
#define ZORVIK_BENCH_BENCH_SETUP_H

#include <SDL.h>
#include <benchmark/benchmark.h>

#include "game_data.h"

// The surfaces of the run. Owned by the benchmark's main (OpenBenchSetup
// and CloseBenchSetup); benchmarks only borrow them.
struct BenchSetup {
    // SDL_SetVideoMode(480, 480, 32, SDL_SWSURFACE) on the dummy driver.
    SDL_Surface* screen;
    // The font picture as IMG_Load returns it (RGBA bytes). Benchmarks
    // scan their own BitmapFont over it.
    SDL_Surface* font_as_loaded;
    // The same picture after SDL_DisplayFormatAlpha (the screen's channel
    // order with per-pixel alpha), as the game hands it to FontUseDefault:
    // the default font.
    SDL_Surface* font_display_format;
};

// Selects the dummy driver (setenv in this process), starts SDL video,
// opens the screen and loads the font picture. Prints the SDL error and
// returns false when any step fails; then nothing is left to free but
// what SDL_Quit releases.
bool OpenBenchSetup(BenchSetup& setup);

// Every benchmark's run settings: 5 repetitions of at least 0.1 s each,
// reported as their mean, median and spread only. The machine is shared,
// so the summary reads the medians of CPU time.
void Repeated(benchmark::internal::Benchmark* benchmark);

// Frees both font surfaces and shuts SDL down.
void CloseBenchSetup(BenchSetup& setup);

// The run's surfaces, valid between OpenBenchSetup and CloseBenchSetup.
const BenchSetup& Bench();

#endif
