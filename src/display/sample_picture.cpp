/*
 * Builds the preview's sample by running the generator's makeshape2 on a fresh 160 x 120 surface
 * with a detached host and a seeded random source, so every call gives the same pixels.
 */
#include "display/sample_picture.h"

#include "generator/shape_generator.h"
#include "platform/random.h"

namespace plorvane {

namespace {

constexpr std::uint64_t kSampleSeed = 20260521;

}  // namespace

Surface makeSamplePicture() {
    Surface surface(kSampleWidth, kSampleHeight);
    PictureBox picture;
    DetachedGeneratorHost host;
    SeededRandom random(kSampleSeed);
    ShapeGenerator generator(surface, picture, host, random);
    GeneratorState& st = generator.state();
    // Set to match the makeshape2 call below.
    st.mpattern = 1;
    st.swidth = 40;   // twelve tiles, three rows of four (the last column cut)
    st.detailf = 20;
    st.complexy4 = 1;
    st.sharpf = 2;
    st.complexy = 2;
    st.tcolor = 1;
    st.tcolor2 = 1;
    generator.makeshape2();
    return surface;
}

}  // namespace plorvane
