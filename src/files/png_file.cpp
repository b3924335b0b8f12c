/*
 * Encodes a surface as PNG bytes in memory and saves them atomically. encodePng lays each row out
 * as a filter byte 0 followed by RGB bytes. It feeds those bytes to Adler32 and, through
 * BitWriter, to one deflate block with fixed codes, sending literals with writeSymbol and repeats
 * with writeMatch. appendChunk then wraps the header and the zlib stream, each with a big-endian
 * length and a CRC.
 */
#include "files/png_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "files/text_file.h"
#include "platform/file_system.h"

namespace plorvane {

namespace {

// The crc is inverted on entry and on exit, so start from 0 for a new checksum, or pass an earlier
// result to extend that checksum.
std::uint32_t crc32(std::uint32_t crc, const unsigned char* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

// Each sum is below kMod before an addition, and so is the amount added, so one subtraction keeps
// the sum in range.
class Adler32 {
public:
    void add(const unsigned char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            a_ += data[i];
            if (a_ >= kMod) a_ -= kMod;
            b_ += a_;
            if (b_ >= kMod) b_ -= kMod;
        }
    }
    std::uint32_t value() const { return (b_ << 16) | a_; }

private:
    static constexpr std::uint32_t kMod = 65521;
    std::uint32_t a_ = 1;
    std::uint32_t b_ = 0;
};

// Bits go into the stream least significant first.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    // value must fit in count bits, at most 32. Fewer than 8 bits stay pending between calls, so
    // the shifted value always fits the 64-bit buffer.
    void bits(std::uint32_t value, int count) {
        buffer_ |= static_cast<std::uint64_t>(value) << filled_;
        filled_ += count;
        while (filled_ >= 8) {
            out_.push_back(static_cast<char>(buffer_ & 0xFFu));
            buffer_ >>= 8;
            filled_ -= 8;
        }
    }
    // A Huffman code goes in most significant bit first.
    void code(std::uint32_t code, int length) {
        std::uint32_t reversed = 0;
        // Code 0b110 of length 3 is sent as 0b011, so its most significant bit goes out first.
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        bits(reversed, length);
    }
    void flush() {
        // Pads with zero bits to a byte boundary, so the Adler checksum that follows starts on a
        // whole byte.
        if (filled_ > 0) bits(0, 8 - filled_);
    }

private:
    std::string& out_;
    std::uint64_t buffer_ = 0;
    int filled_ = 0;
};

// Fixed Huffman code of a literal/length symbol (0 to 287).
void writeSymbol(BitWriter& w, int symbol) {
    // Literal 65 becomes 0x30 + 65 = 0x71 in 8 bits; the end symbol 256 becomes 0 in 7 bits.
    if (symbol < 144) w.code(0x30u + static_cast<std::uint32_t>(symbol), 8);
    else if (symbol < 256) w.code(0x190u + static_cast<std::uint32_t>(symbol - 144), 9);
    else if (symbol < 280) w.code(static_cast<std::uint32_t>(symbol - 256), 7);
    else w.code(0xC0u + static_cast<std::uint32_t>(symbol - 280), 8);
}

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                             15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void writeMatch(BitWriter& w, int length, int distance) {
    // Takes the last code whose base is at most the value. Length 12 gives code 8 (base 11),
    // symbol 265 and one extra bit holding 1; distance 3 gives code 2 with no extra bits. Expects
    // lengths 3 to 258 and distances 1 to 32768.
    int lc = 28;
    while (kLengthBase[static_cast<std::size_t>(lc)] > length) --lc;
    writeSymbol(w, 257 + lc);
    w.bits(static_cast<std::uint32_t>(length - kLengthBase[static_cast<std::size_t>(lc)]),
           kLengthExtra[static_cast<std::size_t>(lc)]);
    int dc = 29;
    while (kDistanceBase[static_cast<std::size_t>(dc)] > distance) --dc;
    w.code(static_cast<std::uint32_t>(dc), 5);
    w.bits(static_cast<std::uint32_t>(distance - kDistanceBase[static_cast<std::size_t>(dc)]),
           kDistanceExtra[static_cast<std::size_t>(dc)]);
}

void appendChunk(std::string& png, const char* type, const std::string& data) {
    // The length counts only the data, while the CRC covers the 4-byte type and the data.
    const auto size = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>((size >> shift) & 0xFFu));
    std::string body(type, 4);
    body += data;
    png += body;
    const std::uint32_t crc =
        crc32(0, reinterpret_cast<const unsigned char*>(body.data()), body.size());
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>((crc >> shift) & 0xFFu));
}

void appendBigEndian(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFFu));
}

}  // namespace

std::string encodePng(const Surface& surface) {
    const int width = surface.width();
    const int height = surface.height();
    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(width);

    // The zlib stream: one final block with the fixed Huffman codes. Each row
    // (filter byte 0, then RGB) is matched against the pixel to its left
    // (distance 3) and against the row above (distance rowBytes).
    std::string idat;
    idat.push_back(0x78);
    idat.push_back(0x01);
    BitWriter w(idat);
    w.bits(1, 1);  // final block
    w.bits(1, 2);  // fixed Huffman codes
    Adler32 adler;
    // Distances stop at 32768, so the row above is matched only for rows that short. Width 10922
    // gives 32767 bytes and keeps row matching; width 10923 gives 32770 and does not.
    const bool rowMatches = rowBytes <= 32768;
    // previous is read only from the second row on, after the swap has made it the row above.
    std::vector<unsigned char> previous(rowBytes, 0);
    std::vector<unsigned char> current(rowBytes, 0);
    for (int y = 0; y < height; ++y) {
        const Colour* src = surface.row(y);
        current[0] = 0;
        for (int x = 0; x < width; ++x) {
            const Colour c = src[x];
            current[1 + 3 * static_cast<std::size_t>(x)] = static_cast<unsigned char>(redOf(c));
            current[2 + 3 * static_cast<std::size_t>(x)] = static_cast<unsigned char>(greenOf(c));
            current[3 + 3 * static_cast<std::size_t>(x)] = static_cast<unsigned char>(blueOf(c));
        }
        adler.add(current.data(), rowBytes);
        std::size_t i = 0;
        while (i < rowBytes) {
            // Capped at 258 and at the bytes left in the row, so a match never reads past this
            // row.
            const std::size_t limit = std::min<std::size_t>(258, rowBytes - i);
            std::size_t left = 0;
            // From i = 4 on, the byte three back is a pixel byte of this row rather than the
            // filter byte.
            if (i >= 4) {
                while (left < limit && current[i + left] == current[i + left - 3]) ++left;
            }
            std::size_t up = 0;
            if (y > 0 && rowMatches) {
                while (up < limit && current[i + up] == previous[i + up]) ++up;
            }
            // Runs shorter than 3 go out as literals; on a tie the row above wins.
            if (std::max(left, up) >= 3) {
                if (up >= left) {
                    writeMatch(w, static_cast<int>(up), static_cast<int>(rowBytes));
                    i += up;
                } else {
                    writeMatch(w, static_cast<int>(left), 3);
                    i += left;
                }
            } else {
                writeSymbol(w, current[i]);
                ++i;
            }
        }
        std::swap(previous, current);
    }
    // Symbol 256 ends the block.
    writeSymbol(w, 256);
    w.flush();
    appendBigEndian(idat, adler.value());

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", idat);
    appendChunk(png, "IEND", std::string());
    return png;
}

bool savePng(const Surface& surface, const std::filesystem::path& path, std::string* error) {
    return writeFileAtomically(path, encodePng(surface), error);
}

}  // namespace plorvane
