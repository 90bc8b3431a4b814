// Stopping a fuzz target on a broken promise, so that libFuzzer keeps the
// input that broke it.
#ifndef ZORVIK_TESTS_FUZZ_REQUIRE_H
#define ZORVIK_TESTS_FUZZ_REQUIRE_H

#include <cstdio>

[[noreturn]] inline void Broken(const char* promise) {
    std::fprintf(stderr, "broken: %s\n", promise);
    __builtin_trap();
}

inline void Require(bool holds, const char* promise) {
    if (!holds) {
        Broken(promise);
    }
}

#endif
