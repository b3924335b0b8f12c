#include "platform/qt/x11_picture.h"

#include <algorithm>
#include <cstdlib>

namespace plorvane::qt {

namespace {

xcb_screen_t* firstScreen(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data; }

// Our colour (red + 256 green + 65536 blue) as a pixel value 0x00RRGGBB.
inline std::uint32_t serverPixel(Colour c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

}  // namespace

bool X11Picture::serverSupports(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    bool bpp32 = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == 24) bpp32 = it.data->bits_per_pixel == 32;
    if (!bpp32) return false;
    xcb_screen_t* screen = firstScreen(c);
    if (screen->root_depth != 24) return false;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000u &&
                       v.data->green_mask == 0xFF00u && v.data->blue_mask == 0xFFu;
    return false;
}

X11Picture::X11Picture(xcb_connection_t* connection, xcb_window_t window) : c_(connection), window_(window) {}

X11Picture::~X11Picture() {
    if (gc_) xcb_free_gc(c_, gc_);
    if (pixmap_) xcb_free_pixmap(c_, pixmap_);
    xcb_flush(c_);
}

void X11Picture::show(const Surface& surface, std::uint32_t fill) {
    const int w = std::max(surface.width(), 1);
    const int h = std::max(surface.height(), 1);
    if (!pixmap_ || w != width_ || h != height_) {
        if (pixmap_) xcb_free_pixmap(c_, pixmap_);
        pixmap_ = xcb_generate_id(c_);
        xcb_create_pixmap(c_, 24, pixmap_, window_, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
        width_ = w;
        height_ = h;
        if (!gc_) {
            gc_ = xcb_generate_id(c_);
            xcb_create_gc(c_, gc_, pixmap_, 0, nullptr);
        }
    }
    if (surface.width() > 0 && surface.height() > 0) {
        // Rows go up in pieces that fit one request (and stay small, so the
        // copy in the server's pixel order costs little memory).
        const std::size_t maxBytes =
            std::min<std::size_t>(static_cast<std::size_t>(xcb_get_maximum_request_length(c_)) * 4 - 64, 1u << 20);
        const int rowsPerPiece = std::max(1, static_cast<int>(maxBytes / (static_cast<std::size_t>(w) * 4)));
        for (int y0 = 0; y0 < h; y0 += rowsPerPiece) {
            const int n = std::min(rowsPerPiece, h - y0);
            rows_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(n));
            for (int y = 0; y < n; ++y) {
                const Colour* src = surface.row(y0 + y);
                std::uint32_t* dst = rows_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
                for (int x = 0; x < w; ++x) dst[x] = serverPixel(src[x]);
            }
            xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc_, static_cast<std::uint16_t>(w),
                          static_cast<std::uint16_t>(n), 0, static_cast<std::int16_t>(y0), 0, 24,
                          static_cast<std::uint32_t>(rows_.size() * 4),
                          reinterpret_cast<const std::uint8_t*>(rows_.data()));
        }
        rows_.clear();
        rows_.shrink_to_fit();
    }
    // The background tiles from the window's origin; a window larger than
    // the picture shows the fill colour beyond it, through a pixmap of the
    // window's size only when needed.
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr);
    const int ww = g ? g->width : w;
    const int wh = g ? g->height : h;
    std::free(g);
    xcb_pixmap_t background = pixmap_;
    xcb_pixmap_t framed = 0;
    if (ww > w || wh > h) {
        framed = xcb_generate_id(c_);
        xcb_create_pixmap(c_, 24, framed, window_, static_cast<std::uint16_t>(ww), static_cast<std::uint16_t>(wh));
        const std::uint32_t fg = serverPixel(fill);
        xcb_change_gc(c_, gc_, XCB_GC_FOREGROUND, &fg);
        const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(ww), static_cast<std::uint16_t>(wh)};
        xcb_poly_fill_rectangle(c_, framed, gc_, 1, &all);
        xcb_copy_area(c_, pixmap_, framed, gc_, 0, 0, 0, 0, static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h));
        background = framed;
    }
    xcb_change_window_attributes(c_, window_, XCB_CW_BACK_PIXMAP, &background);
    xcb_clear_area(c_, 0, window_, 0, 0, 0, 0);
    // The window keeps its background; our handle on the extra pixmap can go.
    if (framed) xcb_free_pixmap(c_, framed);
    xcb_flush(c_);
}

void X11Picture::move(int x, int y) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(c_);
}

void X11Picture::resize(int width, int height) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(std::max(width, 1)),
                                    static_cast<std::uint32_t>(std::max(height, 1))};
    xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
}

void X11Picture::quietWindow(bool structureToo) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window_), nullptr);
    if (!a) return;
    std::uint32_t drop = XCB_EVENT_MASK_EXPOSURE;
    if (structureToo) drop |= XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const std::uint32_t mask = a->your_event_mask & ~drop;
    std::free(a);
    xcb_change_window_attributes(c_, window_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
}

}  // namespace plorvane::qt
