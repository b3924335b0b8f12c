/*
 * Tests saving a Surface as a BMP file and loading it back. It checks the exact bytes written, the
 * refusal of malformed or unsupported files, the reading of top-down files and of files with
 * longer headers or trailing bytes, and saves that must fail. The fixture gives each test its own
 * temporary folder, created empty in SetUp and removed in TearDown. entries() counts the folder's
 * contents, so a test can check that a save leaves no other file behind. BmpHeader and bmpBytes
 * build files field by field.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/surface.h"
#include "platform/random.h"

namespace plorvane {
namespace {

namespace fs = std::filesystem;

class BmpFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name holds the gtest random seed and the test name, so each test gets its own
        // folder.
        dir_ = fs::temp_directory_path() /
               ("plorvane-bmp-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first removes anything left under the same name by an earlier run.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path file(const std::string& name) const { return dir_ / name; }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }

    fs::path dir_;
};

Surface randomSurface(int w, int h, std::uint64_t seed) {
    SeededRandom rnd(seed);
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.setPixelAt(x, y, static_cast<Colour>(rnd.nextBits()));
    return s;
}

TEST_F(BmpFile, SavedSurfaceLoadsBackExactly) {
    const int sizes[][2] = {{1, 1}, {2, 3}, {3, 2}, {4, 4}, {5, 3}, {7, 1}, {1, 9}, {33, 17}};
    for (const auto& [w, h] : sizes) {
        const Surface s = randomSurface(w, h, static_cast<std::uint64_t>(w * 100 + h));
        ASSERT_TRUE(saveBmp(s, file("a.bmp"))) << w << "x" << h;
        // Each row is 3 bytes per pixel, rounded up to a multiple of 4. For width 5 that is 15
        // bytes, so 16, and a 5x3 file is 54 + 48 = 102 bytes.
        const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
        EXPECT_EQ(fs::file_size(file("a.bmp")), 54 + stride * h);
        const std::optional<Surface> back = loadBmp(file("a.bmp"));
        ASSERT_TRUE(back.has_value()) << w << "x" << h;
        EXPECT_EQ(back->width(), w);
        EXPECT_EQ(back->height(), h);
        EXPECT_EQ(back->pixels(), s.pixels()) << w << "x" << h;
    }
    // Repeated saves to a.bmp replace it, so it stays the only entry.
    EXPECT_EQ(entries(), 1u);  // no temporary left behind
}

// The layout other programs expect: headers, bottom row first, blue green red,
// rows padded to 4 bytes.
TEST_F(BmpFile, WritesABottomUpTwentyFourBitFile) {
    Surface s(2, 2);
    s.setPixelAt(0, 0, packColour(1, 2, 3));
    s.setPixelAt(1, 0, packColour(4, 5, 6));
    s.setPixelAt(0, 1, packColour(7, 8, 9));
    s.setPixelAt(1, 1, packColour(10, 11, 12));
    ASSERT_TRUE(saveBmp(s, file("b.bmp")));
    const std::string bytes = read(file("b.bmp"));
    // 54 header bytes plus 2 rows of stride 8 gives 70.
    ASSERT_EQ(bytes.size(), 70u);
    const auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto u32 = [&](std::size_t i) {
        return u8(i) | u8(i + 1) << 8 | u8(i + 2) << 16 | static_cast<std::uint32_t>(u8(i + 3)) << 24;
    };
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), 70u);    // file size
    EXPECT_EQ(u32(10), 54u);   // pixel offset
    EXPECT_EQ(u32(14), 40u);   // info header size
    EXPECT_EQ(u32(18), 2u);    // width
    EXPECT_EQ(u32(22), 2u);    // height, bottom-up
    EXPECT_EQ(u8(28), 24u);    // bits per pixel
    EXPECT_EQ(u32(30), 0u);    // no compression
    const std::vector<int> pixels(bytes.begin() + 54, bytes.end());
    // Row y = 1 comes first. Pixel (7,8,9) is stored as 9, 8, 7, and each row ends with two bytes
    // of padding.
    EXPECT_EQ(pixels, (std::vector<int>{9, 8, 7, 12, 11, 10, 0, 0, 3, 2, 1, 6, 5, 4, 0, 0}));
}

TEST_F(BmpFile, SaveReplacesAnOldFileAndFailsCleanlyWhereItCannotWrite) {
    write(file("c.bmp"), "old");
    const Surface s = randomSurface(3, 3, 1);
    ASSERT_TRUE(saveBmp(s, file("c.bmp")));
    EXPECT_EQ(loadBmp(file("c.bmp"))->pixels(), s.pixels());

    // A missing parent folder, a path that is a folder and an empty surface all fail, and the
    // folder is left intact.
    EXPECT_FALSE(saveBmp(s, file("missing-folder") / "d.bmp"));
    fs::create_directory(file("folder"));
    EXPECT_FALSE(saveBmp(s, file("folder")));
    EXPECT_TRUE(fs::is_directory(file("folder")));
    EXPECT_FALSE(saveBmp(Surface(), file("empty.bmp")));
    EXPECT_FALSE(fs::exists(file("empty.bmp")));
    EXPECT_EQ(entries(), 2u);  // c.bmp and the folder; no temporary left behind
}

// A file built field by field, to make malformed ones.
struct BmpHeader {
    // The defaults describe a valid 2x2 24-bit file. fileSize is written as given.
    std::uint32_t fileSize = 0, offset = 54, infoSize = 40;
    std::int32_t width = 2, height = 2;
    std::uint16_t planes = 1, bits = 24;
    std::uint32_t compression = 0;
    // 16 bytes is 2 rows of stride 8.
    std::size_t pixelBytes = 16;  // bytes of pixel data after the offset
};

// Fields are written little-endian: 14 bytes of file header, then a 40-byte info header, so the
// pixels start at 54.
std::string bmpBytes(const BmpHeader& h) {
    std::string out = "BM";
    const auto put = [&out](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(h.fileSize, 4);
    put(0, 4);
    put(h.offset, 4);
    put(h.infoSize, 4);
    put(static_cast<std::uint32_t>(h.width), 4);
    put(static_cast<std::uint32_t>(h.height), 4);
    put(h.planes, 2);
    put(h.bits, 2);
    put(h.compression, 4);
    out.append(20, '\0');  // image size, resolution, colour counts
    // Padding up to the offset is added only when the offset is below 4096, so the huge-offset
    // case stays a short file.
    if (h.offset > out.size() && h.offset < 4096) out.append(h.offset - out.size(), '\0');
    // Pixel bytes run 1, 2, 3 and so on, so every stored byte can be told apart.
    for (std::size_t i = 0; i < h.pixelBytes; ++i) out.push_back(static_cast<char>(i + 1));
    return out;
}

// Each case changes one field of an otherwise valid file. A size of 16384x16384 leaves only 16
// pixel bytes for what the header claims. A height of INT32_MIN has no positive counterpart in
// int32.
TEST_F(BmpFile, MalformedFilesAreRefused) {
    const auto with = [](auto change) {
        BmpHeader h;
        change(h);
        return bmpBytes(h);
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"magic only", "BM"},
        {"header cut short", bmpBytes({}).substr(0, 40)},
        {"wrong magic", "XY" + bmpBytes({}).substr(2)},
        {"pixels cut short", with([](BmpHeader& h) { h.pixelBytes = 15; })},
        {"zero width", with([](BmpHeader& h) { h.width = 0; })},
        {"negative width", with([](BmpHeader& h) { h.width = -2; })},
        {"zero height", with([](BmpHeader& h) { h.height = 0; })},
        {"too wide", with([](BmpHeader& h) { h.width = 16385; h.height = 1; })},
        {"too high", with([](BmpHeader& h) { h.width = 1; h.height = -16385; })},
        {"most negative height", with([](BmpHeader& h) { h.height = INT32_MIN; })},
        {"absurd size, short file", with([](BmpHeader& h) { h.width = 16384; h.height = 16384; })},
        {"32 bits", with([](BmpHeader& h) { h.bits = 32; })},
        {"8 bits", with([](BmpHeader& h) { h.bits = 8; })},
        {"compressed", with([](BmpHeader& h) { h.compression = 1; })},
        {"two planes", with([](BmpHeader& h) { h.planes = 2; })},
        {"core header", with([](BmpHeader& h) { h.infoSize = 12; })},
        {"pixels inside the header", with([](BmpHeader& h) { h.offset = 30; })},
        {"offset past the end", with([](BmpHeader& h) { h.offset = 0xFFFFFFF0u; h.pixelBytes = 0; })},
    };
    for (const auto& c : cases) {
        write(file("bad.bmp"), c.bytes);
        EXPECT_FALSE(loadBmp(file("bad.bmp")).has_value()) << c.what;
    }
    EXPECT_FALSE(loadBmp(file("no-such.bmp")).has_value());
    // A missing file and a folder are refused as well.
    EXPECT_FALSE(loadBmp(dir_).has_value());
}

TEST_F(BmpFile, TopDownFilesLongerHeadersAndTrailingBytesAreRead) {
    // Pixel bytes 1, 2, 3, ... (stride 8 for width 2): the first stored row is
    // (1,2,3), (4,5,6), then padding 7, 8; the second (9,10,11), (12,13,14).
    const Colour firstRow[] = {packColour(3, 2, 1), packColour(6, 5, 4)};
    const Colour secondRow[] = {packColour(11, 10, 9), packColour(14, 13, 12)};
    const struct {
        const char* what;
        BmpHeader header;
        bool topDown;
    } cases[] = {
        {"bottom-up", {}, false},
        {"top-down", {.height = -2}, true},
        {"124-byte header", {.offset = 138, .infoSize = 124}, false},
        {"trailing bytes", {.pixelBytes = 40}, false},
    };
    for (const auto& c : cases) {
        write(file("ok.bmp"), bmpBytes(c.header));
        const std::optional<Surface> s = loadBmp(file("ok.bmp"));
        ASSERT_TRUE(s.has_value()) << c.what;
        ASSERT_EQ(s->width(), 2);
        ASSERT_EQ(s->height(), 2);
        // A bottom-up file stores row y = 1 first, and a top-down file (negative height) stores
        // row y = 0 first. The 124-byte header case moves the offset to 14 + 124 = 138.
        const int firstY = c.topDown ? 0 : 1;
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(s->pixelAt(x, firstY), firstRow[x]) << c.what;
            EXPECT_EQ(s->pixelAt(x, 1 - firstY), secondRow[x]) << c.what;
        }
    }
}

}  // namespace
}  // namespace plorvane
