/*
 * Reads back the PNG and BMP bytes the program writes into a Surface, so tests can check the
 * pixels, and returns an empty optional when a check fails. decodePng walks the chunk list and
 * checks each chunk's CRC with crc32. It joins the IDAT data and hands it to inflate, which reads
 * the zlib stream bit by bit through BitReader and ends by comparing the Adler-32 sum. decodeBmp
 * reads its header fields in place and copies the padded rows from the bottom up.
 */
#pragma once
// Readers of the image files the program writes, for tests: PNG (8-bit RGB,
// deflate with stored or fixed-Huffman blocks, filter 0) and 24-bit BMP.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "drawing/surface.h"

namespace plorvane::testing_support {

namespace detail {

// Reads four bytes starting at `at` as one big-endian number, the byte order of PNG chunk lengths,
// CRCs and the zlib Adler-32 trailer; the caller must leave four bytes from `at`.
inline std::uint32_t bigEndian(const std::string& s, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

// The reflected CRC-32, computed bit by bit without a table: each byte is folded into the low
// bits, then eight shift-and-xor steps apply the polynomial, and the register starts and ends
// inverted. decodePng runs it over a chunk's type and data.
inline std::uint32_t crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= static_cast<unsigned char>(ch);
        for (int k = 0; k < 8; ++k) crc = (crc & 1u) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// Reads deflate's bit stream, which packs bits from the least significant bit of each byte upward.
// It holds a reference to the string, so the string must outlive the reader. Reading past the end
// yields zero bits and sets `failed` instead of stopping, so callers check `failed` after a run of
// reads.
class BitReader {
public:
    explicit BitReader(const std::string& data, std::size_t start) : data_(data), pos_(start) {}
    int bit() {
        if (pos_ >= data_.size()) {
            failed = true;
            return 0;
        }
        const int b = (static_cast<unsigned char>(data_[pos_]) >> bitPos_) & 1;
        if (++bitPos_ == 8) {
            bitPos_ = 0;
            ++pos_;
        }
        return b;
    }
    // Extra bits and block headers use this order: the bits 1, 0, 1 read as 5.
    std::uint32_t bits(int n) {  // least significant first
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(bit()) << i;
        return v;
    }
    // Huffman codes use this order: the bits 1, 1, 0 read as 6.
    std::uint32_t code(int n) {  // most significant first
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 1) | static_cast<std::uint32_t>(bit());
        return v;
    }
    // Drops the rest of a partly read byte, because stored blocks and the trailer start on a byte
    // boundary.
    void alignToByte() {
        if (bitPos_ != 0) {
            bitPos_ = 0;
            ++pos_;
        }
    }
    std::size_t position() const { return pos_; }
    // Moves on by whole bytes without reading them or checking the end; it steps over a stored
    // block that has already been copied.
    void skip(std::size_t n) { pos_ += n; }
    bool failed = false;

private:
    const std::string& data_;
    std::size_t pos_;
    int bitPos_ = 0;
};

// Decodes a zlib stream that holds only stored and fixed-Huffman blocks. A block with dynamic
// codes, a back-reference before the start, a short stream or a sum that does not match gives
// nothing.
inline std::optional<std::string> inflate(const std::string& z) {
    // Length symbols 257..285 index these tables by symbol - 257, giving the base length plus that
    // many extra bits: symbol 265 gives 11 plus one bit, so 11 or 12.
    static const int lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    // Distance codes 0..29 work the same way: code 6 is 9 plus two extra bits, so a distance of 9
    // to 12.
    static const int distBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                     33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                     1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int distExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    // The low four bits of byte 0 must be 8, the deflate method; the two header bytes are skipped
    // by starting the reader at byte 2.
    if (z.size() < 6 || (static_cast<unsigned char>(z[0]) & 0x0F) != 8) return std::nullopt;
    std::string out;
    BitReader r(z, 2);
    for (;;) {
        // Each block starts with a final-block bit and a two-bit type, read low bit first.
        const int final = r.bit();
        const std::uint32_t type = r.bits(2);
        if (type == 0) {
            // In a stored block, after alignment, two little-endian bytes give the length; two
            // more bytes follow that are not read, and then come the raw bytes.
            r.alignToByte();
            const std::size_t at = r.position();
            if (at + 4 > z.size()) return std::nullopt;
            const std::size_t len = static_cast<unsigned char>(z[at]) |
                                    (static_cast<std::size_t>(static_cast<unsigned char>(z[at + 1])) << 8);
            if (at + 4 + len > z.size()) return std::nullopt;
            out.append(z, at + 4, len);
            // 4 + len steps over the length fields and the copied bytes together; the reader is
            // already on a byte boundary.
            r.skip(4 + len);
        } else if (type == 1) {
            for (;;) {
                int symbol;
                // The fixed code is decoded by its length. 7-bit codes 0..23 are symbols 256..279.
                // Otherwise one more bit makes an 8-bit code: 0x30..0xBF are literals 0..143 and
                // 0xC0..0xC7 are symbols 280..287. Anything else takes a ninth bit, and
                // 0x190..0x1FF give literals 144..255. For example, the 8-bit code 0x41 is literal
                // 17.
                std::uint32_t v = r.code(7);
                if (v <= 23) {
                    symbol = 256 + static_cast<int>(v);
                } else {
                    v = (v << 1) | static_cast<std::uint32_t>(r.bit());
                    if (v >= 0x30 && v <= 0xBF) symbol = static_cast<int>(v) - 0x30;
                    else if (v >= 0xC0 && v <= 0xC7) symbol = 280 + static_cast<int>(v) - 0xC0;
                    else symbol = 144 + static_cast<int>(((v << 1) | static_cast<std::uint32_t>(r.bit())) - 0x190);
                }
                // Checked once per symbol, after all its code bits have been read, since a short
                // stream only sets the flag.
                if (r.failed) return std::nullopt;
                if (symbol < 256) {
                    out.push_back(static_cast<char>(symbol));
                    continue;
                }
                // Symbol 256 ends the block; 286 and 287 have no table entry and are refused
                // below.
                if (symbol == 256) break;
                const int lc = symbol - 257;
                if (lc >= 29) return std::nullopt;
                const int length = lengthBase[lc] + static_cast<int>(r.bits(lengthExtra[lc]));
                // Fixed blocks send the distance code as five bits, most significant first; codes
                // 30 and 31 are refused.
                const int dc = static_cast<int>(r.code(5));
                if (dc >= 30) return std::nullopt;
                const auto distance = static_cast<std::size_t>(distBase[dc] + static_cast<int>(r.bits(distExtra[dc])));
                if (distance > out.size()) return std::nullopt;
                // Copies byte by byte, so a distance shorter than the length repeats what was just
                // written: after "a", distance 1 and length 4 give "aaaaa".
                for (int i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
            }
        } else {
            return std::nullopt;
        }
        if (final) break;
    }
    // The Adler-32 trailer follows the last block at the next byte boundary. Both sums run modulo
    // 65521 over the output, and the stored value packs b above a.
    r.alignToByte();
    const std::size_t at = r.position();
    if (at + 4 > z.size()) return std::nullopt;
    std::uint32_t a = 1, b = 0;
    for (const char ch : out) {
        a = (a + static_cast<unsigned char>(ch)) % 65521;
        b = (b + a) % 65521;
    }
    if (bigEndian(z, at) != ((b << 16) | a)) return std::nullopt;
    return out;
}

}  // namespace detail

// The picture of a PNG file; nothing when anything is wrong with it.
inline std::optional<Surface> decodePng(const std::string& png) {
    // Input that does not start with the eight-byte signature is refused; a shorter input also
    // compares unequal.
    if (png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return std::nullopt;
    std::size_t at = 8;
    std::string idat;
    int width = 0;
    int height = 0;
    bool ended = false;
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 + size.
    // The loop stops when fewer than 12 bytes remain, keeps reading past IEND, and ignores chunk
    // types it does not know.
    while (at + 12 <= png.size()) {
        const std::uint32_t size = detail::bigEndian(png, at);
        if (at + 12 + size > png.size()) return std::nullopt;
        const std::string typeAndData = png.substr(at + 4, 4 + size);
        // The CRC covers the type and the data but not the length.
        if (detail::crc32(typeAndData) != detail::bigEndian(png, at + 8 + size)) return std::nullopt;
        const std::string type = typeAndData.substr(0, 4);
        if (type == "IHDR") {
            // Offsets here count from the type: width at 4, height at 8, then five bytes that must
            // match the one form this reader decodes.
            width = static_cast<int>(detail::bigEndian(typeAndData, 4));
            height = static_cast<int>(detail::bigEndian(typeAndData, 8));
            if (typeAndData.substr(12, 5) != std::string("\x08\x02\x00\x00\x00", 5)) return std::nullopt;
        } else if (type == "IDAT") {
            // IDAT data may be split over several chunks and forms one zlib stream only once
            // joined.
            idat += typeAndData.substr(4);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + size;
    }
    if (!ended || width <= 0 || height <= 0) return std::nullopt;
    const auto raw = detail::inflate(idat);
    // Each row is a filter byte plus three bytes per pixel, so a 2-pixel row takes 7 bytes, and
    // the inflated data must be exactly rowBytes × height.
    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(width);
    if (!raw || raw->size() != rowBytes * static_cast<std::size_t>(height)) return std::nullopt;
    Surface surface(width, height);
    for (int y = 0; y < height; ++y) {
        const std::size_t row = rowBytes * static_cast<std::size_t>(y);
        // Only filter 0 is read; any other filter byte refuses the file.
        if ((*raw)[row] != 0) return std::nullopt;
        for (int x = 0; x < width; ++x) {
            const std::size_t p = row + 1 + 3 * static_cast<std::size_t>(x);
            surface.setPixelAt(x, y, packColour(static_cast<unsigned char>((*raw)[p]),
                                                static_cast<unsigned char>((*raw)[p + 1]),
                                                static_cast<unsigned char>((*raw)[p + 2])));
        }
    }
    return surface;
}

// The picture of a 24-bit bottom-up BMP file.
inline std::optional<Surface> decodeBmp(const std::string& bmp) {
    // Reads four little-endian bytes; every call comes after the size check below and reads inside
    // the 54-byte header.
    auto le32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bmp[at + static_cast<std::size_t>(i)]);
        return v;
    };
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') return std::nullopt;
    // Pixel data starts at the offset stored at byte 10; width and height sit at 18 and 22, and
    // bits per pixel is the two bytes at 28.
    const std::uint32_t offset = le32(10);
    const auto width = static_cast<int>(le32(18));
    const auto height = static_cast<int>(le32(22));
    if ((static_cast<unsigned char>(bmp[28]) | (static_cast<unsigned char>(bmp[29]) << 8)) != 24) return std::nullopt;
    // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes, rounded up to 16.
    const std::size_t rowBytes = (3 * static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    // Reading the height as an int also refuses a negative height; all rows must fit inside the
    // file.
    if (width <= 0 || height <= 0 || offset + rowBytes * static_cast<std::size_t>(height) > bmp.size()) {
        return std::nullopt;
    }
    Surface surface(width, height);
    for (int y = 0; y < height; ++y) {
        // The first row in the file is the bottom of the picture, so picture row y reads file row
        // height - 1 - y.
        const std::size_t row = offset + rowBytes * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::size_t p = row + 3 * static_cast<std::size_t>(x);
            // Pixels are stored blue, green, red, so the bytes go to packColour in reverse order.
            surface.setPixelAt(x, y, packColour(static_cast<unsigned char>(bmp[p + 2]),
                                                static_cast<unsigned char>(bmp[p + 1]),
                                                static_cast<unsigned char>(bmp[p])));
        }
    }
    return surface;
}

}  // namespace plorvane::testing_support
