// Counts every heap allocation the process makes, its libraries' included:
// linked into an executable, it defines malloc, calloc, realloc and the
// aligned forms (operator new allocates through malloc), each counting
// and then handing over to the C library's own allocator. Only for a test
// executable of its own: never with AddressSanitizer, which replaces the
// same functions.
#ifndef ZORVIK_BENCH_ALLOCATION_COUNTER_H
#define ZORVIK_BENCH_ALLOCATION_COUNTER_H

// Allocations made since the process started. Not thread-safe; the
// counting test runs on one thread.
long AllocationCount();

#endif
