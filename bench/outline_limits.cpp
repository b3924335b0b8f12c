// How many attempts and walk steps the outline of one picture needs, against
// the limits the generator sets, and the time of one whole picture.
//
//   outline_limits [--seeds N] [--surface WxH] [--grid corners|wide|SETTING]
//
// corners: the corners of the dialog's ranges (size 40 and 400, detail 1 and
// 25, complexity 1 and 25, smoothness 1, 2 and 9, both styles, both modes).
// wide: a grid inside the ranges, fractional smoothness included, at
// complexity 1 (the lowest collision limit, so the most attempts). The
// hardest setting it holds is 390,25,1,2,2,0: at size 390 detail 25 still
// renews the driver at every other step, and the collision limit is the
// tightest for the square.
// SETTING: one setting as size,detail,complexity,smoothness,style,mode
// (mode 0 single shape, 1 pattern), for example 400,25,1,2,2,0.
//
// For each setting, over seeds 1 to N: the mean and the largest number of
// attempts and of walk steps of a picture, the longest attempt that was kept,
// the slowest picture in milliseconds of processor time, and how many
// pictures kept an outline that did not close or crossed itself too often.
// The last lines give, over all settings, the largest figures as fractions
// of the limits. The exit status is 1 when a picture kept such an outline.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "drawing/surface.h"
#include "generator/generator_host.h"
#include "generator/shape_generator.h"
#include "platform/random.h"

namespace {

using namespace plorvane;

// The processor time of the program: on a machine shared with other work it
// is what one picture costs, where the wall clock also counts the waits.
double cpuMilliseconds() { return 1e3 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct Setting {
    double size, detail, complexity, smoothness, style;
    int mode;  // 0 single shape, 1 pattern
};

class ReseedableRandom final : public RandomSource {
public:
    void reseed(std::uint64_t seed) { random_ = SeededRandom(seed); }
    double next() override { return random_.next(); }

private:
    SeededRandom random_{0};
};

struct Worst {
    double attemptsShare = 0, stepsShare = 0, walkShare = 0, ms = 0;
    std::string attemptsAt, stepsAt, walkAt, msAt;
    long bad = 0;
};

std::string describe(const Setting& s) {
    char text[96];
    std::snprintf(text, sizeof text, "%g,%g,%g,%g,%g,%d", s.size, s.detail, s.complexity,
                  s.smoothness, s.style, s.mode);
    return text;
}

void measure(const Setting& set, int seeds, int width, int height, Worst& worst) {
    Surface surface(width, height, kBlack);
    PictureBox picture;
    DetachedGeneratorHost host;
    ReseedableRandom random;
    ShapeGenerator generator(surface, picture, host, random);
    GeneratorState& st = generator.state();

    st.swidth = set.size;
    st.detailf = set.detail;
    st.complexy4 = set.complexity;
    st.sharpf = set.smoothness;
    const OutlineLimits limits = ShapeGenerator::outlineLimits(st);

    double attemptsSum = 0, stepsSum = 0, msMax = 0;
    long attemptsMax = 0, stepsMax = 0, walkMax = 0, bad = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        st.swidth = set.size;
        st.detailf = set.detail;
        st.complexy4 = set.complexity;
        st.sharpf = set.smoothness;
        st.complexy = set.style;
        st.smode2 = 1;
        st.tcolor = 1;
        st.tcolor2 = 1;
        random.reseed(static_cast<std::uint64_t>(seed));
        const double start = cpuMilliseconds();
        if (set.mode == 0) generator.makeshape();
        else generator.makeshape2();
        const double ms = cpuMilliseconds() - start;
        attemptsSum += st.attempts;
        stepsSum += static_cast<double>(st.walkSteps);
        attemptsMax = std::max<long>(attemptsMax, st.attempts);
        stepsMax = std::max<long>(stepsMax, st.walkSteps);
        walkMax = std::max<long>(walkMax, st.keptWalkSteps);
        msMax = std::max(msMax, ms);
        if (!st.outlineClosed || st.hhmn > st.hitlimit) ++bad;
    }
    std::printf("%-24s attempts %9.1f %7ld  steps %11.0f %10ld  kept walk %6ld  %8.2f ms  bad %ld\n",
                describe(set).c_str(), attemptsSum / seeds, attemptsMax, stepsSum / seeds, stepsMax,
                walkMax, msMax, bad);
    std::fflush(stdout);
    const std::string at = describe(set);
    const double a = static_cast<double>(attemptsMax) / limits.attempts;
    const double p = static_cast<double>(stepsMax) / static_cast<double>(limits.pictureSteps);
    const double w = static_cast<double>(walkMax) / static_cast<double>(limits.walkSteps);
    if (a > worst.attemptsShare) worst.attemptsShare = a, worst.attemptsAt = at;
    if (p > worst.stepsShare) worst.stepsShare = p, worst.stepsAt = at;
    if (w > worst.walkShare) worst.walkShare = w, worst.walkAt = at;
    if (msMax > worst.ms) worst.ms = msMax, worst.msAt = at;
    worst.bad += bad;
}

// Baseline measured in the same run: the median time of filling the whole
// surface once, so that picture times can be compared across machines.
double fillMilliseconds(int width, int height) {
    std::vector<Colour> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<double> times;
    for (int i = 0; i < 31; ++i) {
        const double start = cpuMilliseconds();
        std::fill(pixels.begin(), pixels.end(), static_cast<Colour>(i + 1));
        volatile Colour sink = pixels[pixels.size() / 2];
        (void)sink;
        times.push_back(cpuMilliseconds() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int seeds = 200;
    int width = 1920, height = 1080;
    std::string grid = "corners";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--seeds") seeds = std::atoi(argv[i + 1]);
        else if (option == "--surface") std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        else if (option == "--grid") grid = argv[i + 1];
        else {
            std::fprintf(stderr, "outline_limits: unknown option %s\n", argv[i]);
            return 2;
        }
    }

    std::vector<Setting> settings;
    if (grid == "corners") {
        for (int mode : {0, 1})
            for (double style : {1.0, 2.0})
                for (double size : {40.0, 400.0})
                    for (double detail : {1.0, 25.0})
                        for (double complexity : {1.0, 25.0})
                            for (double smoothness : {1.0, 2.0, 9.0})
                                settings.push_back({size, detail, complexity, smoothness, style, mode});
    } else if (grid == "wide") {
        for (int mode : {0, 1})
            for (double style : {1.0, 2.0})
                for (double size : {40.0, 100.0, 190.0, 200.0, 300.0, 350.0, 390.0, 400.0})
                    for (double detail : {1.0, 5.0, 10.0, 15.0, 20.0, 23.0, 25.0})
                        for (double smoothness : {1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 5.0, 7.0, 9.0})
                            settings.push_back({size, detail, 1.0, smoothness, style, mode});
    } else {
        Setting s{};
        if (std::sscanf(grid.c_str(), "%lf,%lf,%lf,%lf,%lf,%d", &s.size, &s.detail, &s.complexity,
                        &s.smoothness, &s.style, &s.mode) != 6) {
            std::fprintf(stderr, "outline_limits: --grid corners, wide or a setting\n");
            return 2;
        }
        settings.push_back(s);
    }

    std::printf("setting: size,detail,complexity,smoothness,style,mode; %d seeds on %dx%d\n", seeds,
                width, height);
    std::printf("%-24s attempts %9s %7s  steps %11s %10s  kept walk %6s  %8s     bad\n", "",
                "mean", "max", "mean", "max", "max", "slowest");
    Worst worst;
    for (const Setting& s : settings) measure(s, seeds, width, height, worst);
    std::printf("largest share of the attempt limit:  %.4f at %s\n", worst.attemptsShare,
                worst.attemptsAt.c_str());
    std::printf("largest share of the picture's steps: %.4f at %s\n", worst.stepsShare,
                worst.stepsAt.c_str());
    std::printf("largest share of one walk's steps:    %.4f at %s\n", worst.walkShare,
                worst.walkAt.c_str());
    const double fill = fillMilliseconds(width, height);
    std::printf("slowest picture: %.2f ms at %s (%.0f times one fill of the surface, %.3f ms)\n",
                worst.ms, worst.msAt.c_str(), fill > 0 ? worst.ms / fill : 0.0, fill);
    std::printf("pictures that kept no closed outline within its collision limit: %ld\n", worst.bad);
    return worst.bad == 0 ? 0 : 1;
}
