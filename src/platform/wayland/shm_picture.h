#pragma once
// A picture in memory shared with the compositor: a surface's pixels in an
// anonymous file (memfd) that the compositor maps as a wl_shm pool, and
// wl_buffers that show rectangles of it.
//
// The pixels are written into the file, not through a mapping of our own,
// so that the copy the compositor reads adds nothing to this program's
// memory (an X server keeps a window's picture the same way). Every picture
// gets a file of its own and is never written again: a buffer may then be
// let go as soon as the next picture is committed, without waiting for the
// compositor to release it.

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "drawing/surface.h"

namespace plorvane::wayland {

// The pixel formats of wl_shm that hold our colours exactly. Both are
// offered by every compositor, and are the ones a compositor's renderer
// composites fastest: a compositor drawing the pixels in our own byte order
// (XBGR8888) was measured at three times the CPU for the moving sprite, so
// the pixels are converted once per picture instead.
enum class ShmFormat : std::uint32_t {
    Argb8888 = WL_SHM_FORMAT_ARGB8888,  // for pictures with a transparent margin
    Xrgb8888 = WL_SHM_FORMAT_XRGB8888,
};

// Our colour (red + 256 green + 65536 blue) as a 32-bit pixel of `format`
// (an opaque one for Argb8888).
std::uint32_t shmPixel(Colour c, ShmFormat format);

// Writes the pixels of row `y` of a picture into `row`, as many as a row
// of the picture being made holds.
using RowSource = std::function<void(int y, Colour* row)>;

class ShmPicture {
public:
    // A file of `width` x `height` pixels in `format`, its rows written one
    // strip at a time from `rows`. Null when the memory cannot be had.
    static std::unique_ptr<ShmPicture> create(wl_shm* shm, int width, int height, ShmFormat format,
                                              const RowSource& rows);
    // The same with rows of `rowsWidth` pixels for the top `rowsHeight`
    // rows only; the rest of the file is 0 (black, or transparent in
    // Argb8888).
    static std::unique_ptr<ShmPicture> create(wl_shm* shm, int width, int height, ShmFormat format,
                                              const RowSource& rows, int rowsWidth, int rowsHeight);
    // A file of `width` x `height` pixels (at least the surface's size) in
    // `format`, holding `surface` at its top left; the rest is 0 (black, or
    // transparent in Argb8888). Null when the memory cannot be had.
    static std::unique_ptr<ShmPicture> create(wl_shm* shm, const Surface& surface, int width, int height,
                                              ShmFormat format);
    ~ShmPicture();
    ShmPicture(const ShmPicture&) = delete;
    ShmPicture& operator=(const ShmPicture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // A new buffer showing the w x h rectangle at (x, y), inside the
    // picture; the caller destroys it. The buffers keep the memory alive
    // after the picture object goes.
    wl_buffer* makeBuffer(int x, int y, int w, int h) const;

    // Pixels converted and written per strip of this many bytes at most:
    // what an upload adds to the program's memory, and only for its time.
    static constexpr std::size_t kStripBytes = 256u << 10;

private:
    ShmPicture(wl_shm_pool* pool, int width, int height, ShmFormat format);

    wl_shm_pool* pool_;
    int width_;
    int height_;
    ShmFormat format_;
};

}  // namespace plorvane::wayland
