/*
 * SeededRandom spreads its seed over four state words with splitmix64. Each nextBits() then
 * returns an output and steps the state, and next() turns the top 53 bits of an output into a
 * value in [0, 1).
 */
#include "platform/random.h"

namespace plorvane {

namespace {
std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

// `seed` is advanced by reference at each call, so each of the four words takes the next
// splitmix64 output.
SeededRandom::SeededRandom(std::uint64_t seed) {
    for (auto& word : s_) word = splitmix64(seed);
}

std::uint64_t SeededRandom::nextBits() {
    // The output is taken from s_[1] before this call steps the state.
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

double SeededRandom::next() {
    // The top 53 bits give every double in [0, 1) on a 2^-53 grid.
    return static_cast<double>(nextBits() >> 11) * 0x1.0p-53;
}

}  // namespace plorvane
