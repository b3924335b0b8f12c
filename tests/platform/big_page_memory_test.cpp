#include "platform/big_page_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "drawing/surface.h"

#ifdef __linux__
#include <unistd.h>
#endif

namespace plorvane {
namespace {

#ifdef __linux__
// The line of the mapping that holds `address` that starts with `field`,
// from /proc/self/smaps; empty when there is none.
std::string mappingField(const void* address, const std::string& field) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to;
        } else if (inside && line.rfind(field, 0) == 0) {
            return line;
        }
    }
    return {};
}

// The mapping's flags.
std::string mappingFlags(const void* address) { return mappingField(address, "VmFlags:"); }

// The memory the mapping takes, in kB; -1 when there is no such mapping.
long mappingRssKb(const void* address) {
    const std::string rss = mappingField(address, "Rss:");
    return rss.empty() ? -1 : std::stol(rss.substr(4));
}

bool bigPagesKnown() {
    return std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good();
}
#endif

TEST(BigPageMemory, BlocksOfEverySizeAreWholeAndGoBack) {
    PixelMemory& memory = bigPagePixelMemory();
    // Below a big page, exactly one, a full screen's surface of an odd
    // length, and one of several big pages.
    for (const std::size_t bytes : {std::size_t{4096}, kBigPageBytes - 4, kBigPageBytes,
                                    std::size_t{1920} * 1080 * 4, std::size_t{5} * kBigPageBytes + 12}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<unsigned char*>(memory.allocate(bytes));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xA5, bytes);
        EXPECT_EQ(block[0], 0xA5);
        EXPECT_EQ(block[bytes - 1], 0xA5);
#ifdef __linux__
        if (bytes >= kBigPageBytes) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kBigPageBytes, 0u);
            // "hg": advised to use big pages (on a kernel that has them).
            if (bigPagesKnown()) {
                EXPECT_NE(mappingFlags(block).find(" hg"), std::string::npos) << mappingFlags(block);
            }
        }
#endif
        memory.release(block, bytes);
#ifdef __linux__
        // The mapping went with the block.
        if (bytes >= kBigPageBytes) {
            EXPECT_EQ(mappingFlags(block), "");
        }
#endif
    }
}

#ifdef __linux__
// A black screen-sized surface takes memory only where something is drawn:
// its block comes zero-filled and is not written when it is made. (Reading
// the pixels is left out: some kernels back a read of an untouched page
// with memory of its own.)
TEST(BigPageMemory, ABlackScreenSizedSurfaceTakesMemoryOnlyWhereItIsDrawn) {
    usePixelMemory(&bigPagePixelMemory());
    Surface surface;
    usePixelMemory(nullptr);
    surface.resizeBlack(1920, 1080);
    ASSERT_EQ(surface.width(), 1920);
    EXPECT_EQ(surface.background(), kBlack);
    const Colour* pixels = surface.row(0);
    EXPECT_EQ(mappingRssKb(pixels), 0);
    // A square in the middle, 201 rows of 804 bytes: the pages it lies on,
    // one or two a row, not the big pages around them.
    surface.filledBox(860, 440, 1060, 640, packColour(1, 2, 3));
    const long drawn = mappingRssKb(pixels);
    const long pageKb = ::sysconf(_SC_PAGESIZE) / 1024;
    EXPECT_GT(drawn, 0);
    EXPECT_LE(drawn, 2 * 201 * pageKb);
    EXPECT_EQ(surface.pixelAt(960, 540), packColour(1, 2, 3));
    EXPECT_EQ(surface.pixelAt(859, 540), kBlack);
    EXPECT_EQ(surface.pixelAt(1919, 1079), kBlack);
}
#endif

}  // namespace
}  // namespace plorvane
