// Benchmarks of the font module's measuring and scanning and of the
// game's handlers, evaluation and new-game fade, on the dummy driver's
// 32-bit screen with the default font the game installs (the font picture
// in display format); the menu redraw also with the picture as loaded.
#ifndef ZORVIK_BENCH_GAME_BENCH_H
#define ZORVIK_BENCH_GAME_BENCH_H

// Registers them all. Needs Bench() set up.
void RegisterGameBenchmarks();

#endif
