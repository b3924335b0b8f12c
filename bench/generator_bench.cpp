// One whole picture (parameters, outline, filling, capture and tiling or
// blanking) against a memset of the same surface, measured in the same run.
// For each case: the median and the worst over 50 fixed seeds, in
// milliseconds and as a ratio to the memset.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/surface.h"
#include "generator/shape_generator.h"
#include "platform/random.h"

namespace plorvane {
namespace {

// Every case times seeds 1 to 50, so its median is the 26th smallest of 50 sorted times (index
// 25), the upper of the two middle values.
constexpr int kSeeds = 50;

// A random source whose sequence can be restarted from a new seed.
class ReseedableRandom final : public RandomSource {
public:
    // Replacing the SeededRandom restarts its sequence, so a given seed yields the same picture in
    // every case and every run.
    void reseed(std::uint64_t seed) { random_ = SeededRandom(seed); }
    double next() override { return random_.next(); }

private:
    SeededRandom random_{0};
};

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy so the caller's order is kept; callers pass 31 or 50 values, never an empty vector.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The 31 fills alternate between bytes 0xFF and 0x01, so each fill changes every byte;
// DoNotOptimize and ClobberMemory keep the compiler from dropping the stores. The median of 31 is
// the 16th smallest (index 15).
double memsetSeconds(int width, int height) {
    std::vector<Colour> buffer(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<double> times;
    for (int i = 0; i < 31; ++i) {
        const auto start = Clock::now();
        std::memset(buffer.data(), i & 1 ? 0xFF : 0x01, buffer.size() * sizeof(Colour));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        times.push_back(secondsSince(start));
    }
    return median(times);
}

// The state fields are set once here and not reset between seeds.
void pictureBenchmark(benchmark::State& state, PictureMode mode, int width, int height, int size) {
    Surface surface(width, height, kBlack);
    PictureBox picture;
    DetachedGeneratorHost host;
    ReseedableRandom random;
    ShapeGenerator generator(surface, picture, host, random);
    GeneratorState& st = generator.state();
    st.swidth = size;
    st.detailf = 20;
    st.complexy4 = 1;
    st.sharpf = 2;
    st.complexy = 2;
    st.smode2 = 0;
    st.tcolor = 1;
    st.tcolor2 = 1;
    st.palcolors = {};
    st.palcolors[1] = 255;
    st.palcolors[2] = 65280;
    st.palcolors[3] = 16711680;
    auto makePicture = [&](std::uint64_t seed) {
        random.reseed(seed);
        if (mode == PictureMode::single) generator.makeshape();
        else generator.makeshape2();
    };

    std::vector<double> times;
    double memset = 0;
    // Registration sets Iterations(1), so this body runs once. The memset baseline is taken before
    // and after the seeds, and the lower of the two is kept.
    for (auto _ : state) {
        memset = memsetSeconds(width, height);
        // Seed 1000 lies outside 1 to 50, so this untimed picture never repeats a timed one.
        makePicture(1000);  // settles the buffers
        times.clear();
        for (int seed = 1; seed <= kSeeds; ++seed) {
            const auto start = Clock::now();
            makePicture(static_cast<std::uint64_t>(seed));
            times.push_back(secondsSince(start));
        }
        memset = std::min(memset, memsetSeconds(width, height));
    }
    // The ratios divide by the kept memset time: for example, a 6 ms median against a 0.5 ms
    // memset gives median_x = 12.
    const double med = median(times);
    const double worst = *std::max_element(times.begin(), times.end());
    state.counters["median_ms"] = med * 1e3;
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["memset_ms"] = memset * 1e3;
    state.counters["median_x"] = med / memset;
    state.counters["worst_x"] = worst / memset;
}

struct Case {
    const char* name;
    PictureMode mode;
    int size;
};

// The lambda runs during static initialization, before main, and registers 3 surfaces × 4 cases =
// 12 benchmarks.
const int kRegistered = [] {
    const Case cases[] = {{"pattern_s200", PictureMode::pattern, 200},
                          {"pattern_s40", PictureMode::pattern, 40},
                          {"single_s200", PictureMode::single, 200},
                          {"single_s400", PictureMode::single, 400}};
    const std::pair<int, int> surfaces[] = {{1920, 1080}, {1024, 768}, {3840, 2160}};
    for (const auto& [w, h] : surfaces) {
        for (const Case& c : cases) {
            // For example, "picture/1920x1080/pattern_s200".
            const std::string name = std::string("picture/") + std::to_string(w) + "x" +
                                     std::to_string(h) + "/" + c.name;
            benchmark::RegisterBenchmark(name.c_str(), pictureBenchmark, c.mode, w, h, c.size)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}();

}  // namespace
}  // namespace plorvane
