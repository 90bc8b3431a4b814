/*
 * Opens and closes what the benchmarks draw with, and keeps a copy of the surface pointers for
 * Bench() to hand out. The order of the steps matters: the driver is chosen before SDL starts, and
 * the screen must be open before the font picture can be converted to its format.
 */
#include "bench_setup.h"

#include <cstdio>
#include <cstdlib>

#include "SDL_image.h"
#include "font.h"

namespace {

// The depth X11 desktops give a window today; the game accepts any depth.
constexpr int kScreenBits = 32;
constexpr int kScreenSide = 480;
constexpr int kRepetitions = 5;
constexpr double kMinimumSeconds = 0.1;

BenchSetup bench_setup{};

bool Fail(const char* step) {
    std::fprintf(stderr, "%s failed: %s\n", step, SDL_GetError());
    return false;
}

}  // namespace

bool OpenBenchSetup(BenchSetup& setup) {
    // Must come before SDL_Init, which reads the variable; the 1 replaces a value already in the
    // environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        return Fail("SDL_Init");
    }
    setup.screen = SDL_SetVideoMode(kScreenSide, kScreenSide, kScreenBits, SDL_SWSURFACE);
    if (setup.screen == nullptr) {
        return Fail("SDL_SetVideoMode");
    }
    setup.font_as_loaded = IMG_Load(kFontPicturePath);
    if (setup.font_as_loaded == nullptr) {
        return Fail("IMG_Load of the font picture");
    }
    setup.font_display_format = SDL_DisplayFormatAlpha(setup.font_as_loaded);
    if (setup.font_display_format == nullptr) {
        return Fail("SDL_DisplayFormatAlpha");
    }
    FontUseDefault(setup.font_display_format);
    // Copied only after every step has succeeded, so a failed first opening leaves Bench() with
    // null surfaces.
    bench_setup = setup;
    return true;
}

void CloseBenchSetup(BenchSetup& setup) {
    // The screen is not freed here: it belongs to SDL, and SDL_Quit releases it.
    SDL_FreeSurface(setup.font_display_format);
    SDL_FreeSurface(setup.font_as_loaded);
    setup = {};
    bench_setup = {};
    SDL_Quit();
}

void Repeated(benchmark::internal::Benchmark* benchmark) {
    benchmark->Repetitions(kRepetitions)->MinTime(kMinimumSeconds)->ReportAggregatesOnly(true);
}

const BenchSetup& Bench() { return bench_setup; }
