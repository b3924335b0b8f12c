// 24-bit BMP files: a 14-byte file header, a 40-byte BITMAPINFOHEADER, then
// rows of blue, green, red bytes, each row padded to a multiple of 4 bytes,
// the bottom row first. Loading also takes top-down files (negative height)
// and the longer info headers of later versions, as long as the pixels are
// uncompressed 24-bit ones.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "drawing/surface.h"
#include "files/text_file.h"
#include "platform/file_system.h"

namespace plorvane {

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::int64_t kMaxSide = 16384;

std::size_t rowBytes(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3}; }

// Little-endian fields, written at `p`; each returns the byte after it.
char* put16(char* p, unsigned v) {
    p[0] = static_cast<char>(v & 0xFFu);
    p[1] = static_cast<char>((v >> 8) & 0xFFu);
    return p + 2;
}

char* put32(char* p, std::uint32_t v) { return put16(put16(p, v & 0xFFFFu), v >> 16); }

std::uint32_t get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

unsigned get16(const unsigned char* p) { return p[0] | static_cast<unsigned>(p[1]) << 8; }

}  // namespace

bool saveBmp(const Surface& surface, const std::filesystem::path& path) {
    const int w = surface.width(), h = surface.height();
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
    const std::size_t stride = rowBytes(w);
    const std::size_t imageBytes = stride * static_cast<std::size_t>(h);
    const std::size_t offset = kFileHeaderBytes + kInfoHeaderBytes;

    // One buffer of the file's size, every byte of it written once below
    // (rows straight from the surface, their padding zeroed).
    const std::size_t fileBytes = offset + imageBytes;
    const std::unique_ptr<char[]> file(new char[fileBytes]);
    char* p = file.get();
    *p++ = 'B';
    *p++ = 'M';
    p = put32(p, static_cast<std::uint32_t>(fileBytes));
    p = put32(p, 0);  // reserved
    p = put32(p, static_cast<std::uint32_t>(offset));
    p = put32(p, kInfoHeaderBytes);
    p = put32(p, static_cast<std::uint32_t>(w));
    p = put32(p, static_cast<std::uint32_t>(h));  // positive: bottom row first
    p = put16(p, 1);                              // planes
    p = put16(p, 24);                             // bits per pixel
    p = put32(p, 0);                              // no compression
    p = put32(p, static_cast<std::uint32_t>(imageBytes));
    p = put32(p, 3780);  // 96 dots per inch, as pixels per metre
    p = put32(p, 3780);
    p = put32(p, 0);  // colours used
    p = put32(p, 0);  // important colours

    const std::size_t padding = stride - static_cast<std::size_t>(w) * 3;
    for (int y = h - 1; y >= 0; --y) {
        const Colour* r = surface.row(y);
        for (int x = 0; x < w; ++x) {
            *p++ = static_cast<char>(blueOf(r[x]));
            *p++ = static_cast<char>(greenOf(r[x]));
            *p++ = static_cast<char>(redOf(r[x]));
        }
        for (std::size_t i = 0; i < padding; ++i) *p++ = '\0';
    }
    return writeFileAtomically(path, std::string_view(file.get(), fileBytes));
}

std::optional<Surface> loadBmp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff fileSize = in.tellg();
    in.seekg(0, std::ios::beg);
    if (fileSize < static_cast<std::streamoff>(kFileHeaderBytes + kInfoHeaderBytes)) {
        return std::nullopt;
    }

    unsigned char head[kFileHeaderBytes + kInfoHeaderBytes];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
    const unsigned char* info = head + kFileHeaderBytes;
    if (head[0] != 'B' || head[1] != 'M') return std::nullopt;
    const std::uint32_t pixelOffset = get32(head + 10);
    const std::uint32_t infoBytes = get32(info);
    const std::int64_t width = static_cast<std::int32_t>(get32(info + 4));
    const std::int64_t rawHeight = static_cast<std::int32_t>(get32(info + 8));
    const unsigned planes = get16(info + 12);
    const unsigned bits = get16(info + 14);
    const std::uint32_t compression = get32(info + 16);
    if (infoBytes < kInfoHeaderBytes || planes != 1 || bits != 24 || compression != 0) {
        return std::nullopt;
    }
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -rawHeight : rawHeight;
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) return std::nullopt;
    const int w = static_cast<int>(width), h = static_cast<int>(height);

    const std::size_t stride = rowBytes(w);
    const std::uint64_t dataEnd =
        static_cast<std::uint64_t>(pixelOffset) + stride * static_cast<std::uint64_t>(h);
    if (pixelOffset < kFileHeaderBytes + infoBytes ||
        dataEnd > static_cast<std::uint64_t>(fileSize)) {
        return std::nullopt;
    }

    in.seekg(static_cast<std::streamoff>(pixelOffset), std::ios::beg);
    std::string rowData(stride, '\0');
    Surface surface(w, h, kBlack);
    for (int i = 0; i < h; ++i) {
        if (!in.read(rowData.data(), static_cast<std::streamsize>(stride))) return std::nullopt;
        Colour* r = surface.row(topDown ? i : h - 1 - i);
        const auto* p = reinterpret_cast<const unsigned char*>(rowData.data());
        for (int x = 0; x < w; ++x, p += 3) r[x] = packColour(p[2], p[1], p[0]);
    }
    return surface;
}

}  // namespace plorvane
