/*
 * Puts surface pixels on the X server for windows. PixelUploader turns colours into 32-bit pixel
 * values for a 24-bit TrueColor screen and sends them in strips, either through one reused
 * shared-memory segment or through PutImage requests. ServerPicture keeps one server pixmap for
 * its window, uploads into it through a PixelUploader it holds by reference, and sets that pixmap
 * as the window's background. The server then repaints exposed areas by itself. The uploader must
 * outlive every ServerPicture that uses it.
 */
#include "platform/xcb/server_picture.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace plorvane::xcb {

namespace {

// File descriptors pass only over a local (Unix) socket; sending one over
// TCP would close the connection.
bool localConnection(xcb_connection_t* c) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // The address of the connection's own socket tells local from TCP; if it cannot be read, the
    // connection counts as not local.
    if (::getsockname(xcb_get_file_descriptor(c), reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
    return address.ss_family == AF_UNIX;
}

}  // namespace

// Returns null unless the last depth-24 pixmap format has 32 bits per pixel and the root visual is
// TrueColor with masks 0xFF0000, 0xFF00 and 0xFF.
std::unique_ptr<PixelUploader> PixelUploader::create(xcb_connection_t* c, const xcb_screen_t& screen,
                                                     bool allowSharedMemory) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    bool bpp32 = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == 24) bpp32 = it.data->bits_per_pixel == 32;
    if (!bpp32 || screen.root_depth != 24) return nullptr;
    bool trueColour = false;
    for (auto d = xcb_screen_allowed_depths_iterator(&screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen.root_visual)
                trueColour = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000u &&
                             v.data->green_mask == 0xFF00u && v.data->blue_mask == 0xFFu;
    if (!trueColour) return nullptr;
    // Swapping is needed only when the byte orders differ: a little-endian host talking to an
    // MSB-first server swaps every 32-bit value.
    const bool serverLsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const bool hostLsbFirst = std::endian::native == std::endian::little;
    std::unique_ptr<PixelUploader> uploader(new PixelUploader(c, serverLsbFirst != hostLsbFirst));
    // If shared memory cannot be attached, the uploader is still returned and sends pixels by the
    // other way.
    if (allowSharedMemory && uploader->attachSharedMemory()) uploader->way_ = Way::SharedMemory;
    return uploader;
}

PixelUploader::PixelUploader(xcb_connection_t* connection, bool swapBytes) : c_(connection), swapBytes_(swapBytes) {}

// Each handle is released only if attachSharedMemory got that far, since the fields are set only
// on success.
PixelUploader::~PixelUploader() {
    if (segment_) xcb_shm_detach(c_, segment_);
    if (mapping_) ::munmap(mapping_, kStripBytes);
}

bool PixelUploader::attachSharedMemory() {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_shm_id);
    if (!ext || !ext->present || !localConnection(c_)) return false;
    xcb_shm_query_version_reply_t* version = xcb_shm_query_version_reply(c_, xcb_shm_query_version(c_), nullptr);
    // Passing a descriptor needs MIT-SHM 1.2 or later; a server at 1.1 gets no segment.
    const bool fdPassing =
        version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
    std::free(version);
    if (!fdPassing) return false;

    // One anonymous file of kStripBytes, mapped shared, serves every strip of every upload.
    const int fd = ::memfd_create("plorvane-pixels", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (::ftruncate(fd, static_cast<off_t>(kStripBytes)) != 0) {
        ::close(fd);
        return false;
    }
    void* mapping = ::mmap(nullptr, kStripBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapping == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    const std::uint32_t segment = xcb_generate_id(c_);
    // xcb closes the descriptor once it is sent; the mapping stays.
    xcb_generic_error_t* error = xcb_request_check(c_, xcb_shm_attach_fd_checked(c_, segment, fd, 1));
    if (error) {
        std::free(error);
        ::munmap(mapping, kStripBytes);
        return false;
    }
    segment_ = segment;
    mapping_ = mapping;
    return true;
}

// Packs n rows of w pixels from (x0, y0) into out with a row stride of w; the caller keeps the
// rectangle inside the surface.
void PixelUploader::convertRows(const Surface& surface, int x0, int w, int y0, int n, std::uint32_t* out) const {
    const auto width = static_cast<std::size_t>(w);
    for (int y = 0; y < n; ++y) {
        const Colour* src = surface.row(y0 + y) + x0;
        std::uint32_t* dst = out + static_cast<std::size_t>(y) * width;
        if (swapBytes_) {
            for (std::size_t x = 0; x < width; ++x) dst[x] = __builtin_bswap32(pixelValue(src[x]));
        } else {
            for (std::size_t x = 0; x < width; ++x) dst[x] = pixelValue(src[x]);
        }
    }
}

void PixelUploader::waitForServer() {
    // The server handles requests in order, so the reply to this round trip means every earlier
    // ShmPutImage has finished reading the segment.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    serverReading_ = false;
}

void PixelUploader::upload(const Surface& surface, xcb_drawable_t drawable, xcb_gcontext_t gc) {
    upload(surface, 0, 0, surface.width(), surface.height(), drawable, gc);
}

// Sends the rectangle in strips of whole rows, each small enough for the segment or for one
// request.
void PixelUploader::upload(const Surface& surface, int left, int top, int w, int h, xcb_drawable_t drawable,
                           xcb_gcontext_t gc) {
    if (w <= 0 || h <= 0) return;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    std::size_t stripBytes = kStripBytes;
    if (way_ == Way::PutImage) {
        // A request holds at most the server's maximum length (in 4-byte
        // units), less the request's own fields.
        const std::size_t maxRequest = static_cast<std::size_t>(xcb_get_maximum_request_length(c_)) * 4;
        // For example, a server allowing 65535 units gives 262140 bytes, less 64 is 262076; at w =
        // 1000 (4000 bytes a row) that is 65 rows a strip, if kStripBytes is no smaller. A tiny
        // limit falls back to one row a strip.
        stripBytes = std::min(stripBytes, maxRequest > 64 ? maxRequest - 64 : rowBytes);
    }
    const int rowsPerStrip = std::max(1, static_cast<int>(stripBytes / rowBytes));
    for (int row = 0; row < h; row += rowsPerStrip) {
        const int n = std::min(rowsPerStrip, h - row);
        const int y0 = top + row;
        // A row wider than the segment goes by PutImage.
        if (way_ == Way::SharedMemory && rowBytes * static_cast<std::size_t>(n) <= kStripBytes) {
            // The segment is rewritten only after the server has read the previous strip; without
            // the wait it could show half-new pixels.
            if (serverReading_) waitForServer();
            convertRows(surface, left, w, y0, n, static_cast<std::uint32_t*>(mapping_));
            // The strip sits at the segment's start (source offset 0, 0) and lands at (left, y0)
            // in the drawable.
            xcb_shm_put_image(c_, drawable, gc, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(n), 0, 0,
                              static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(n),
                              static_cast<std::int16_t>(left), static_cast<std::int16_t>(y0), 24,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
            serverReading_ = true;
            continue;
        }
        strip_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(n));
        convertRows(surface, left, w, y0, n, strip_.data());
        xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(n), static_cast<std::int16_t>(left), static_cast<std::int16_t>(y0), 0, 24,
                      static_cast<std::uint32_t>(strip_.size() * 4),
                      reinterpret_cast<const std::uint8_t*>(strip_.data()));
    }
    // The PutImage buffer is released after each upload, so a large picture does not keep its
    // memory afterwards.
    strip_.clear();
    strip_.shrink_to_fit();
}

ServerPicture::ServerPicture(xcb_connection_t* connection, PixelUploader& uploader, xcb_window_t window)
    : c_(connection), uploader_(uploader), window_(window) {}

ServerPicture::~ServerPicture() {
    if (gc_) xcb_free_gc(c_, gc_);
    freePixmap();
}

// The size is reset with the handle, so the next makePixmap always creates a new pixmap.
void ServerPicture::freePixmap() {
    if (pixmap_) xcb_free_pixmap(c_, pixmap_);
    pixmap_ = 0;
    width_ = 0;
    height_ = 0;
}

void ServerPicture::setBackground(xcb_pixmap_t pixmap) {
    xcb_change_window_attributes(c_, window_, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c_, 0, window_, 0, 0, 0, 0);
    xcb_flush(c_);
}

// Sizes are raised to at least 1 (0 by 5 becomes 1 by 5). A pixmap of the same clamped size is
// reused. The GC is created once, with graphics exposures off so that CopyArea sends no exposure
// events.
void ServerPicture::makePixmap(int width, int height) {
    const int w = std::max(width, 1);
    const int h = std::max(height, 1);
    if (pixmap_ && w == width_ && h == height_) return;
    freePixmap();
    pixmap_ = xcb_generate_id(c_);
    xcb_create_pixmap(c_, 24, pixmap_, window_, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
    width_ = w;
    height_ = h;
    if (!gc_) {
        gc_ = xcb_generate_id(c_);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(c_, gc_, pixmap_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }
}

// Only fills the pixmap with black; the window's background is not changed here.
void ServerPicture::prepare(int width, int height) {
    makePixmap(width, height);
    const std::uint32_t black = PixelUploader::pixelValue(kBlack);
    xcb_change_gc(c_, gc_, XCB_GC_FOREGROUND, &black);
    const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_)};
    xcb_poly_fill_rectangle(c_, pixmap_, gc_, 1, &all);
    xcb_flush(c_);
}

// For example, an 800 by 600 surface in a 1024 by 768 window gives a 1024 by 768 pixmap filled
// with `fill`, with the picture copied to its top left. The GC's foreground is left as `fill`
// afterwards.
void ServerPicture::show(const Surface& surface, Colour fill, int windowWidth, int windowHeight) {
    makePixmap(surface.width(), surface.height());
    const int w = width_;
    const int h = height_;
    uploader_.upload(surface, pixmap_, gc_);
    // The background tiles from the window's origin; a window larger than
    // the picture shows the fill colour beyond it, through a pixmap of the
    // window's size only when needed.
    xcb_pixmap_t background = pixmap_;
    xcb_pixmap_t framed = 0;
    if (windowWidth > w || windowHeight > h) {
        framed = xcb_generate_id(c_);
        xcb_create_pixmap(c_, 24, framed, window_, static_cast<std::uint16_t>(windowWidth),
                          static_cast<std::uint16_t>(windowHeight));
        const std::uint32_t fg = PixelUploader::pixelValue(fill);
        xcb_change_gc(c_, gc_, XCB_GC_FOREGROUND, &fg);
        const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(windowWidth),
                                  static_cast<std::uint16_t>(windowHeight)};
        xcb_poly_fill_rectangle(c_, framed, gc_, 1, &all);
        xcb_copy_area(c_, pixmap_, framed, gc_, 0, 0, 0, 0, static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h));
        background = framed;
    }
    // Clearing the whole window after changing the background makes the server repaint it at once.
    setBackground(background);
    // The window keeps its background; our handle on the extra pixmap can go.
    if (framed) {
        xcb_free_pixmap(c_, framed);
        xcb_flush(c_);
    }
}

// Chooses the cheapest form the server can repeat by itself: a background pixel for one colour,
// the tile pixmap for a tile alone, or a pixmap of the picture's size when a part is shown.
void ServerPicture::show(const ComposedPicture& picture) {
    const Surface* tile = shownTile(picture);
    const PartRect part = shownPart(picture);
    const bool hasPart = !part.empty();

    if (!hasPart && !tile) {
        // One colour: the window's background pixel, no pixmap at all.
        freePixmap();
        const std::uint32_t pixel = PixelUploader::pixelValue(picture.fill);
        xcb_change_window_attributes(c_, window_, XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(c_, 0, window_, 0, 0, 0, 0);
        xcb_flush(c_);
        return;
    }
    if (!hasPart) {
        // The server repeats a background pixmap from the window's origin.
        makePixmap(tile->width(), tile->height());
        uploader_.upload(*tile, pixmap_, gc_);
        setBackground(pixmap_);
        return;
    }

    // The tile is filled from origin (0, 0), so its cells line up as they do in the tile-only
    // case.
    makePixmap(picture.width, picture.height);
    const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_)};
    if (tile) {
        const xcb_pixmap_t cell = xcb_generate_id(c_);
        xcb_create_pixmap(c_, 24, cell, window_, static_cast<std::uint16_t>(tile->width()),
                          static_cast<std::uint16_t>(tile->height()));
        uploader_.upload(*tile, cell, gc_);
        const std::uint32_t tiled[] = {XCB_FILL_STYLE_TILED, cell, 0, 0};
        xcb_change_gc(c_, gc_,
                      XCB_GC_FILL_STYLE | XCB_GC_TILE | XCB_GC_TILE_STIPPLE_ORIGIN_X | XCB_GC_TILE_STIPPLE_ORIGIN_Y,
                      tiled);
        xcb_poly_fill_rectangle(c_, pixmap_, gc_, 1, &all);
        const std::uint32_t solid = XCB_FILL_STYLE_SOLID;
        // The fill style goes back to solid so that later fills in prepare and show use the
        // foreground colour.
        xcb_change_gc(c_, gc_, XCB_GC_FILL_STYLE, &solid);
        xcb_free_pixmap(c_, cell);
    } else {
        const std::uint32_t fg = PixelUploader::pixelValue(picture.fill);
        xcb_change_gc(c_, gc_, XCB_GC_FOREGROUND, &fg);
        xcb_poly_fill_rectangle(c_, pixmap_, gc_, 1, &all);
    }
    // The part is uploaded last, over the tile or fill, at its own place in the picture.
    uploader_.upload(*picture.part, part.left, part.top, part.right - part.left, part.bottom - part.top, pixmap_, gc_);
    setBackground(pixmap_);
}

}  // namespace plorvane::xcb
