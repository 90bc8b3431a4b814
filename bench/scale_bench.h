// Benchmarks of the scaled screen's copy (CopyScaledUp), what classic SDL
// adds to each update at a scale above 1: the game's whole 480 by 480
// screen, and the menu strip a pointer motion redraws, copied onto a
// window of the same 32-bit format at each scale.
#ifndef ZORVIK_BENCH_SCALE_BENCH_H
#define ZORVIK_BENCH_SCALE_BENCH_H

// Registers them all. Needs Bench() set up.
void RegisterScaleBenchmarks();

#endif
