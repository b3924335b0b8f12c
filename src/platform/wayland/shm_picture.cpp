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

// Writes the surface's rows into the file whose rows are `stride` bytes.
bool writePixels(int fd, const Surface& surface, std::size_t stride, ShmFormat format) {
    const int w = surface.width();
    const int h = surface.height();
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    const int rowsPerStrip = std::max(1, static_cast<int>(ShmPicture::kStripBytes / rowBytes));
    std::vector<std::uint32_t> strip(static_cast<std::size_t>(w) * static_cast<std::size_t>(std::min(rowsPerStrip, h)));
    for (int y0 = 0; y0 < h; y0 += rowsPerStrip) {
        const int n = std::min(rowsPerStrip, h - y0);
        for (int y = 0; y < n; ++y) {
            const Colour* src = surface.row(y0 + y);
            std::uint32_t* dst = strip.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x) dst[x] = shmPixel(src[x], format);
        }
        if (stride == rowBytes) {
            if (!writeAt(fd, strip.data(), rowBytes * static_cast<std::size_t>(n),
                         static_cast<off_t>(stride * static_cast<std::size_t>(y0))))
                return false;
            continue;
        }
        for (int y = 0; y < n; ++y)
            if (!writeAt(fd, strip.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w), rowBytes,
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

std::unique_ptr<ShmPicture> ShmPicture::create(wl_shm* shm, const Surface& surface, int width, int height,
                                               ShmFormat format) {
    width = std::max({width, surface.width(), 1});
    height = std::max({height, surface.height(), 1});
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // One row more than the picture: a buffer of a rectangle that does not
    // start at the left edge reaches past the last row by its left offset,
    // as the compositor counts a buffer's extent (offset + stride x height).
    const std::size_t size = stride * (static_cast<std::size_t>(height) + 1);
    if (size > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    const int fd = ::memfd_create("plorvane-picture", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0 || !writePixels(fd, surface, stride, format)) {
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

ShmPicture::ShmPicture(wl_shm_pool* pool, int width, int height, ShmFormat format)
    : pool_(pool), width_(width), height_(height), format_(format) {}

ShmPicture::~ShmPicture() { wl_shm_pool_destroy(pool_); }

wl_buffer* ShmPicture::makeBuffer(int x, int y, int w, int h) const {
    const std::int32_t stride = width_ * 4;
    const std::int32_t offset = y * stride + x * 4;
    return wl_shm_pool_create_buffer(pool_, offset, w, h, stride, static_cast<std::uint32_t>(format_));
}

}  // namespace plorvane::wayland
