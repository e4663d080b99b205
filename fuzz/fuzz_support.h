#pragma once

// What every fuzz target shares: the property checks, which print what failed and abort so
// that libFuzzer keeps the input.

#include <QString>

#include "core/errors.h"
#include <cstdio>
#include <cstdlib>

namespace kesto::fuzz {

inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

// An exception other than the reader's own error is a finding.
[[noreturn]] inline void unexpected(const char* what) {
    std::fprintf(stderr, "unexpected exception: %s\n", what);
    std::abort();
}

// Runs a reader on fuzzed input: its own refusal (FormatError) is an answer, not a finding.
template <class Read>
void attempt(Read read) {
    try {
        read();
    } catch (const FormatError&) {
    }
}

}  // namespace kesto::fuzz
