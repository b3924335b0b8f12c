#pragma once
// What a fuzz target checks: a property that fails stops the run as a crash,
// so libFuzzer keeps the input that broke it.

inline void require(bool ok) {
    if (!ok) __builtin_trap();
}
