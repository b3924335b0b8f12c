#include "platform/big_page_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace plorvane {
namespace {

#ifdef __linux__
// The flags of the mapping that holds `address`, from /proc/self/smaps.
std::string mappingFlags(const void* address) {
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
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return {};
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

}  // namespace
}  // namespace plorvane
