#pragma once
// Random draws come through an injectable source, so that a seed reproduces a
// picture bit for bit and a test can script the draws.

#include <cstdint>

namespace plorvane {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniform value in [0, 1).
    virtual double next() = 0;
};

// The program's generator: xoshiro256** seeded through splitmix64. Plain
// integer arithmetic, so a seed gives the same sequence on every machine and
// in every build type.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed);
    double next() override;
    std::uint64_t nextBits();

private:
    std::uint64_t s_[4];
};

}  // namespace plorvane
