#include "drawing/pixel_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <optional>
#include <utility>

#include "drawing/surface.h"

namespace plorvane {
namespace {

// A source that hands out free-store blocks and keeps the ones not yet
// given back, with their sizes.
class RecordingSource final : public PixelMemory {
public:
    void* allocate(std::size_t bytes) override {
        void* block = ::operator new(bytes);
        live[block] = bytes;
        return block;
    }
    void release(void* block, std::size_t bytes) noexcept override {
        const auto it = live.find(block);
        // A block this source never gave out, or a size other than the
        // one it was given out with, is a fault of the caller.
        if (it == live.end() || it->second != bytes) {
            ++foreign;
        } else {
            live.erase(it);
        }
        ::operator delete(block);
    }
    std::map<void*, std::size_t> live;
    int foreign = 0;
};

// Hands a source in for the time of one test.
class UsingSource {
public:
    explicit UsingSource(PixelMemory* source) { usePixelMemory(source); }
    ~UsingSource() { usePixelMemory(nullptr); }
};

TEST(PixelMemory, SurfacesTakeTheSourceOfTheirMakingAndGiveBackToIt) {
    RecordingSource source;
    Surface before(8, 8, kBlack);  // made with the free store
    std::optional<Surface> made;
    {
        UsingSource use(&source);
        made.emplace(30, 20, kWhite);
        ASSERT_EQ(source.live.size(), 1u);
        EXPECT_EQ(source.live.begin()->second, 30u * 20u * sizeof(Colour));

        // A surface made before keeps to the free store.
        before.resize(16, 16);
        EXPECT_EQ(source.live.size(), 1u);

        // A copy takes its block from the source of the one copied; moving
        // it takes the block along.
        Surface copy = *made;
        EXPECT_EQ(source.live.size(), 2u);
        const Surface moved = std::move(copy);
        EXPECT_EQ(source.live.size(), 2u);
        EXPECT_EQ(moved.pixelAt(29, 19), kWhite);
    }
    // The source is no longer handed out, but the surface made with it
    // still takes its blocks from it and gives them back to it.
    made->resize(50, 40);
    EXPECT_EQ(source.live.size(), 1u);
    EXPECT_EQ(made->pixelAt(49, 39), kWhite);
    made.reset();
    EXPECT_EQ(source.foreign, 0);
    EXPECT_TRUE(source.live.empty()) << source.live.size() << " blocks not given back";
}

}  // namespace
}  // namespace plorvane
