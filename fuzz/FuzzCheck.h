// What a fuzz target does when a property of the result does not hold: stop with a message, so
// the fuzzer keeps the input as a finding just as it does for a sanitizer report.
#pragma once

#include <cstdio>
#include <cstdlib>

#define VP_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
