#pragma once
// A surface kept in the X server as the background of a window. The server
// then paints every exposed part of the window by itself: moving a child
// window over it, or uncovering it, costs this program nothing.
//
// The pixels go up in strips through a small buffer, so an upload adds
// little to the program's memory: a shared-memory segment where the server
// offers MIT-SHM 1.2 on a local connection (the segment is passed as a file
// descriptor), else PutImage requests below the server's request size
// limit.

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/composed_picture.h"
#include "drawing/surface.h"

namespace plorvane::xcb {

// How our pixels go up to one server: its pixel format, and the strip
// buffer. One per connection, shared by its windows.
class PixelUploader {
public:
    enum class Way { SharedMemory, PutImage };

    // Nothing when the server does not take 32-bit pixels of 8-bit red,
    // green and blue (a 24-bit TrueColor root visual on `screen`). With
    // `allowSharedMemory`
    // false, or where MIT-SHM cannot be used, the pixels go by PutImage.
    static std::unique_ptr<PixelUploader> create(xcb_connection_t* connection, const xcb_screen_t& screen,
                                                 bool allowSharedMemory = true);
    ~PixelUploader();
    PixelUploader(const PixelUploader&) = delete;
    PixelUploader& operator=(const PixelUploader&) = delete;

    Way way() const { return way_; }
    // Our colour (red + 256 green + 65536 blue) as the server's pixel value.
    static std::uint32_t pixelValue(Colour c) { return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }

    // Copies `surface` into `drawable` (at least as large) at its top left.
    void upload(const Surface& surface, xcb_drawable_t drawable, xcb_gcontext_t gc);
    // Copies the rectangle (left, top, width, height) of `surface`, which
    // must lie on it, to the same place in `drawable`.
    void upload(const Surface& surface, int left, int top, int width, int height, xcb_drawable_t drawable,
                xcb_gcontext_t gc);

    // The strip buffer's size in bytes: what an upload adds to the memory.
    static constexpr std::size_t kStripBytes = 64u << 10;

private:
    PixelUploader(xcb_connection_t* connection, bool swapBytes);
    bool attachSharedMemory();
    // Columns [x0, x0 + w) of rows [y0, y0 + n) of `surface` in the
    // server's pixel format.
    void convertRows(const Surface& surface, int x0, int w, int y0, int n, std::uint32_t* out) const;
    void waitForServer();

    xcb_connection_t* c_;
    bool swapBytes_;
    Way way_ = Way::PutImage;
    // Shared memory: the segment, its mapping, and whether the server may
    // still be reading from it.
    std::uint32_t segment_ = 0;
    void* mapping_ = nullptr;
    bool serverReading_ = false;
    // PutImage: the strip buffer, kept only during an upload.
    std::vector<std::uint32_t> strip_;
};

// The background picture of one window.
class ServerPicture {
public:
    ServerPicture(xcb_connection_t* connection, PixelUploader& uploader, xcb_window_t window);
    ~ServerPicture();
    ServerPicture(const ServerPicture&) = delete;
    ServerPicture& operator=(const ServerPicture&) = delete;

    // Copies `surface` into the window's background (a pixmap of the
    // surface's size, placed at the window's top left; the rest of a window
    // of `windowWidth` x `windowHeight` shows `fill`), and repaints the
    // window from it.
    void show(const Surface& surface, Colour fill, int windowWidth, int windowHeight);
    // Shows `picture` as the window's background, put together in the
    // server: one colour needs no pixmap, a tile alone is repeated by the
    // server as it paints, and only a picture with a part over its colour
    // or tiles takes a pixmap of the window's size. Of our pixels only the
    // tile and the part go up.
    void show(const ComposedPicture& picture);

    // Makes the background of `width` x `height` now, in black, for a
    // surface of that size to come: the server takes its memory while this
    // program draws the first picture, instead of after it.
    void prepare(int width, int height);

private:
    void makePixmap(int width, int height);
    void freePixmap();
    void setBackground(xcb_pixmap_t pixmap);

    xcb_connection_t* c_;
    PixelUploader& uploader_;
    xcb_window_t window_;
    xcb_pixmap_t pixmap_ = 0;
    xcb_gcontext_t gc_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace plorvane::xcb
