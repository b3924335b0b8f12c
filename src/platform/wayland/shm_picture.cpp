#include "platform/wayland/shm_picture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace plorvane::wayland {

namespace {

// Writes all of `bytes` at `offset`; false on failure.
bool writeAt(int fd, const void* data, std::size_t bytes, off_t offset) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::pwrite(fd, p, bytes, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// Writes `height` rows of `width` pixels from `rows` into the file, whose
// rows are `stride` bytes apart.
bool writePixels(int fd, int width, int height, const RowSource& rows, std::size_t stride, ShmFormat format) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const int rowsPerStrip = std::max(1, static_cast<int>(ShmPicture::kStripBytes / rowBytes));
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<std::uint32_t> strip(w * static_cast<std::size_t>(std::min(rowsPerStrip, height)));
    std::vector<Colour> row(w);
    for (int y0 = 0; y0 < height; y0 += rowsPerStrip) {
        const int n = std::min(rowsPerStrip, height - y0);
        for (int y = 0; y < n; ++y) {
            rows(y0 + y, row.data());
            std::uint32_t* dst = strip.data() + static_cast<std::size_t>(y) * w;
            for (std::size_t x = 0; x < w; ++x) dst[x] = shmPixel(row[x], format);
        }
        if (stride == rowBytes) {
            if (!writeAt(fd, strip.data(), rowBytes * static_cast<std::size_t>(n),
                         static_cast<off_t>(stride * static_cast<std::size_t>(y0))))
                return false;
            continue;
        }
        for (int y = 0; y < n; ++y)
            if (!writeAt(fd, strip.data() + static_cast<std::size_t>(y) * w, rowBytes,
                         static_cast<off_t>(stride * static_cast<std::size_t>(y0 + y))))
                return false;
    }
    return true;
}

}  // namespace

std::uint32_t shmPixel(Colour c, ShmFormat format) {
    const std::uint32_t r = c & 0xFFu;
    const std::uint32_t g = (c >> 8) & 0xFFu;
    const std::uint32_t b = (c >> 16) & 0xFFu;
    switch (format) {
        case ShmFormat::Argb8888: return 0xFF000000u | (r << 16) | (g << 8) | b;
        case ShmFormat::Xrgb8888: return (r << 16) | (g << 8) | b;
    }
    return 0;
}

std::unique_ptr<ShmPicture> ShmPicture::create(wl_shm* shm, int width, int height, ShmFormat format,
                                               const RowSource& rows) {
    return create(shm, width, height, format, rows, width, height);
}

std::unique_ptr<ShmPicture> ShmPicture::create(wl_shm* shm, int width, int height, ShmFormat format,
                                               const RowSource& rows, int rowsWidth, int rowsHeight) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    rowsWidth = std::clamp(rowsWidth, 0, width);
    rowsHeight = std::clamp(rowsHeight, 0, height);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // One row more than the picture: a buffer of a rectangle that does not
    // start at the left edge reaches past the last row by its left offset,
    // as the compositor counts a buffer's extent (offset + stride x height).
    const std::size_t size = stride * (static_cast<std::size_t>(height) + 1);
    if (size > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    const int fd = ::memfd_create("plorvane-picture", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0 || (rowsWidth > 0 && !writePixels(fd, rowsWidth, rowsHeight, rows, stride, format))) {
        ::close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    // The compositor has its own copy of the descriptor once the request is
    // sent; libwayland duplicated it for that.
    ::close(fd);
    if (!pool) return nullptr;
    return std::unique_ptr<ShmPicture>(new ShmPicture(pool, width, height, format));
}

std::unique_ptr<ShmPicture> ShmPicture::create(wl_shm* shm, const Surface& surface, int width, int height,
                                               ShmFormat format) {
    // The surface at the top left; the rest of the file stays 0 (black, or
    // transparent in Argb8888).
    return create(
        shm, std::max(width, surface.width()), std::max(height, surface.height()), format,
        [&surface](int y, Colour* row) { std::copy(surface.row(y), surface.row(y) + surface.width(), row); },
        surface.width(), surface.height());
}

ShmPicture::ShmPicture(wl_shm_pool* pool, int width, int height, ShmFormat format)
    : pool_(pool), width_(width), height_(height), format_(format) {}

ShmPicture::~ShmPicture() { wl_shm_pool_destroy(pool_); }

wl_buffer* ShmPicture::makeBuffer(int x, int y, int w, int h) const {
    const std::int32_t stride = width_ * 4;
    const std::int32_t offset = y * stride + x * 4;
    return wl_shm_pool_create_buffer(pool_, offset, w, h, stride, static_cast<std::uint32_t>(format_));
}

}  // namespace plorvane::wayland
