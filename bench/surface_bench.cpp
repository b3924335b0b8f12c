// Speed of the surface's bulk operations on screen-sized surfaces, as
// nanoseconds per pixel and as a ratio to a memset of a buffer of the same
// size measured in the same process (counter "x_memset"). Both are measured
// in processor time of this process, so that time lost to other programs on a
// busy machine does not count.
//
// Goals: a border flood fill over an open area at most 10x the memset per
// pixel, a filled box at most 3x.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

#include "drawing/surface.h"

namespace plorvane {
namespace {

// Processor time of this process, in ns.
struct Clock {
    using time_point = std::clock_t;
    static time_point now() { return std::clock(); }
};

double nsSince(Clock::time_point start) {
    return static_cast<double>(Clock::now() - start) * (1e9 / CLOCKS_PER_SEC);
}

// memset of a w x h buffer of 32-bit pixels, in ns per pixel: the best of
// several batches, measured once per size.
double memsetNsPerPixel(int w, int h) {
    static std::map<std::pair<int, int>, double> cache;
    const auto key = std::make_pair(w, h);
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<Colour> buffer(n, 1);
    double best = 1e30;
    for (int batch = 0; batch < 7; ++batch) {
        const int runs = 20;
        const auto start = Clock::now();
        for (int i = 0; i < runs; ++i) {
            std::memset(buffer.data(), (batch + i) & 0x7F, n * sizeof(Colour));
            benchmark::ClobberMemory();
        }
        best = std::min(best, nsSince(start) / runs / static_cast<double>(n));
    }
    benchmark::DoNotOptimize(buffer.data());
    cache[key] = best;
    return best;
}

void report(benchmark::State& state, double ns, double pixelsPerIteration, int w, int h) {
    const double perPixel = ns / static_cast<double>(state.iterations()) / pixelsPerIteration;
    state.counters["ns_per_px"] = perPixel;
    state.counters["x_memset"] = perPixel / memsetNsPerPixel(w, h);
}

void BM_Memset(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    memsetNsPerPixel(w, h);
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<Colour> buffer(n, 1);
    int value = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        std::memset(buffer.data(), ++value & 0x7F, n * sizeof(Colour));
        benchmark::ClobberMemory();
    }
    report(state, nsSince(start), static_cast<double>(n), w, h);
}

void BM_Clear(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    memsetNsPerPixel(w, h);
    // A colour whose bytes differ, so the clear cannot fall back to memset.
    Surface s(w, h, packColour(10, 20, 30));
    const auto start = Clock::now();
    for (auto _ : state) {
        s.clear();
        benchmark::ClobberMemory();
    }
    report(state, nsSince(start), static_cast<double>(w) * h, w, h);
}

void BM_FilledBox1001(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    memsetNsPerPixel(w, h);
    Surface s(w, h);
    const double x = (w - 1001) / 2, y = (h - 1001) / 2;
    Colour c = packColour(10, 20, 30);
    const auto start = Clock::now();
    for (auto _ : state) {
        s.filledBox(x, y, x + 1000, y + 1000, c);
        c ^= 0x010203;
        benchmark::ClobberMemory();
    }
    report(state, nsSince(start), 1001.0 * 1001.0, w, h);
}

// The whole surface white inside a one-pixel frame of the border colour,
// filled from the centre. A fill repaints whatever it reaches, so every
// iteration paints the same (w - 2) x (h - 2) pixels.
void BM_FloodFillOpenArea(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    memsetNsPerPixel(w, h);
    Surface s(w, h);
    s.box(0, 0, w - 1, h - 1, kBorder);
    Colour c = packColour(10, 20, 30);
    std::size_t painted = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        painted = s.floodFill(w / 2, h / 2, kBorder, c);
        c ^= 0x010203;
        benchmark::ClobberMemory();
    }
    const double ns = nsSince(start);
    if (painted != static_cast<std::size_t>(w - 2) * static_cast<std::size_t>(h - 2)) {
        state.SkipWithError("the fill did not paint the open area");
        return;
    }
    report(state, ns, static_cast<double>(painted), w, h);
}

// Many small fills, as a picture's region filling does them: the cost of one
// fill of a 20 x 20 region, per pixel and per call.
void BM_FloodFillSmallRegion(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    memsetNsPerPixel(w, h);
    Surface s(w, h);
    s.box(99, 99, 120, 120, kBorder);
    Colour c = packColour(10, 20, 30);
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.floodFill(110, 110, kBorder, c));
        c ^= 0x010203;
    }
    const double ns = nsSince(start);
    report(state, ns, 400.0, w, h);
    state.counters["ns_per_fill"] = ns / static_cast<double>(state.iterations());
}

void screenSizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Memset)->Apply(screenSizes);
BENCHMARK(BM_Clear)->Apply(screenSizes);
BENCHMARK(BM_FilledBox1001)->Apply(screenSizes);
BENCHMARK(BM_FloodFillOpenArea)->Apply(screenSizes);
BENCHMARK(BM_FloodFillSmallRegion)->Args({1920, 1080})->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace plorvane
