#pragma once
// Inside the Wayland backend: the connection with its globals and event loop
// (WaylandDisplay), the outputs, the forms (WaylandForm: a full-screen
// toplevel on every output) and the picture windows (WaylandPictureWindow: a
// subsurface of each of those toplevels). The display translates protocol
// events into calls of the forms' handlers and holds no behaviour of its own
// beyond what the compositor asks for (answering pings, acknowledging
// configures).
//
// Coordinates: the form's drawing area spans the outputs' logical layout
// (xdg-output) at `scale` pixels to a logical unit, the largest scale of the
// outputs, so that on a scaled output each of our pixels is one of the
// screen's. Surfaces carry that scale as their buffer scale.

#include <wayland-client.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cursor_count.h"
#include "platform/display_platform.h"
#include "platform/poll_loop.h"
#include "platform/wayland/shm_picture.h"

struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace plorvane::wayland {

class WaylandDisplay;
class WaylandForm;
class WaylandPictureWindow;

// A monitor: its wl_output and where it lies in the compositor's logical
// layout.
struct Output {
    WaylandDisplay* display = nullptr;
    std::uint32_t name = 0;  // the registry's name of the global
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    std::int32_t scale = 1;
    // The current mode, in the output's pixels, and the position that
    // wl_output reports (used where xdg-output is missing).
    std::int32_t modeWidth = 0;
    std::int32_t modeHeight = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // The logical rectangle from xdg-output.
    std::optional<std::int32_t> logicalX, logicalY, logicalWidth, logicalHeight;

    struct Rect {
        std::int32_t x, y, width, height;
    };
    // Where the output lies in logical units; nothing while unknown.
    std::optional<Rect> logical() const;
};

// What one of our wl_surfaces stands for, kept as its user data: input on
// it goes to `input`, its surface-local position converted to the form's
// pixels.
struct SurfaceRole {
    WaylandForm* form = nullptr;
    WaylandPictureWindow* picture = nullptr;  // null: the form's own surface
    std::size_t view = 0;                     // which output's toplevel
};

class WaylandPictureWindow final : public PictureWindow {
public:
    explicit WaylandPictureWindow(WaylandForm& form);
    ~WaylandPictureWindow() override;

    void setSurface(const Surface* surface) override { surface_ = surface; }
    void refresh() override;
    void setInputHandler(InputHandler handler) override { input_ = std::move(handler); }
    void move(int left, int top) override;
    int left() const override { return left_; }
    int top() const override { return top_; }
    void setVisible(bool visible) override;
    bool visible() const override { return visible_; }

    const InputHandler& input() const { return input_; }
    // Places the subsurface on the toplevel of `view`; takes effect with that
    // toplevel's next commit. False when it is there already.
    bool place(std::size_t view);
    // The form's views: one subsurface on each.
    void addView(std::size_t view);

private:
    // Gives every subsurface the buffer (none while hidden) and commits them.
    void attachAll();

    struct Piece {
        wl_surface* surface = nullptr;
        wl_subsurface* subsurface = nullptr;
        SurfaceRole role;
        int placedLeft = INT32_MIN;
        int placedTop = INT32_MIN;
    };

    WaylandForm& form_;
    std::vector<Piece> pieces_;
    const Surface* surface_ = nullptr;
    InputHandler input_;
    wl_buffer* buffer_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    bool visible_ = false;
};

class WaylandForm final : public FormWindow {
public:
    // A form over `outputs`, whose logical rectangles span the area with its
    // top left at (originX, originY), at `scale` pixels a unit.
    WaylandForm(WaylandDisplay& display, const std::vector<Output*>& outputs, std::int32_t originX,
                std::int32_t originY, int width, int height, int scale);
    ~WaylandForm() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void setSurface(const Surface* surface) override { surface_ = surface; }
    void refresh() override;
    void setInputHandler(InputHandler handler) override { input_ = std::move(handler); }
    void show() override;
    void close() override;
    std::unique_ptr<PictureWindow> createPictureWindow() override;
    void setCloseRequestHandler(std::function<void()> handler) override { closeRequest_ = std::move(handler); }
    // No host window: the form is the compositor's toplevel.
    void setHostGoneHandler(std::function<void()> handler) override { (void)handler; }

    WaylandDisplay& display() const { return display_; }
    int scale() const { return scale_; }
    bool closed() const { return closed_; }
    std::size_t viewCount() const { return views_.size(); }
    wl_surface* viewSurface(std::size_t view) const { return views_[view].surface; }
    // The top left of the output of `view` in the form's pixels.
    int viewLeft(std::size_t view) const { return views_[view].left; }
    int viewTop(std::size_t view) const { return views_[view].top; }
    const InputHandler& input() const { return input_; }

    void addPicture(WaylandPictureWindow* picture) { pictures_.push_back(picture); }
    void removePicture(WaylandPictureWindow* picture) { std::erase(pictures_, picture); }

    // Something on the toplevel of `view` changed: commit it now, with the
    // places of the picture windows. With `paced`, a commit waits for the
    // compositor's frame callback of the one before (the sprite's moves).
    void update(std::size_t view, bool paced);
    void updateAll(bool paced);

    // Events from the compositor, through the display's listeners.
    void configured(std::size_t view, std::uint32_t serial);
    void frameDone(std::size_t view);
    void closeRequested();

private:
    // Commits the toplevel of `view` with the picture windows' places; with
    // `onlyMoves`, only when one of them moves.
    void commit(std::size_t view, bool onlyMoves = false);
    void attach(std::size_t view);

    struct View {
        WaylandForm* form = nullptr;
        std::size_t index = 0;
        Output* output = nullptr;
        int left = 0;  // in the form's pixels
        int top = 0;
        int width = 0;
        int height = 0;
        wl_surface* surface = nullptr;
        xdg_surface* xdgSurface = nullptr;
        xdg_toplevel* toplevel = nullptr;
        SurfaceRole role;
        wl_buffer* buffer = nullptr;    // the picture shown, or to be shown
        bool attached = false;          // `buffer` went with a commit
        bool configured = false;
        wl_callback* frame = nullptr;   // the frame callback waited for
        bool dirty = false;             // a paced commit waits for `frame`
    };

    WaylandDisplay& display_;
    std::vector<View> views_;
    std::vector<WaylandPictureWindow*> pictures_;
    const Surface* surface_ = nullptr;
    InputHandler input_;
    std::function<void()> closeRequest_;
    int width_;
    int height_;
    int scale_;
    bool shown_ = false;
    bool closed_ = false;
};

class WaylandDisplay final : public DisplayPlatform {
public:
    explicit WaylandDisplay(wl_display* display);
    ~WaylandDisplay() override;

    // The globals and the outputs' geometry, with round trips to the
    // compositor; false (with `why`) when something the backend needs is
    // missing.
    bool start(std::string* why);

    // DisplayPlatform
    Scheduler& scheduler() override { return loop_; }
    const TimeOfDaySource& timeOfDay() const override { return loop_; }
    int showCursor(bool show) override;
    // A Wayland client learns where the pointer is only over its surfaces.
    std::optional<ScreenPoint> pointerPosition() const override { return std::nullopt; }
    std::unique_ptr<FormWindow> createFullScreenForm() override;
    // No window of another program can be reached on Wayland.
    std::unique_ptr<FormWindow> createFormInside(NativeWindowId host) override;
    NativeWindowId rootWindow() const override { return 0; }
    void setEndRequestHandler(std::function<void(int status)> handler) override {
        loop_.setEndRequestHandler(std::move(handler));
    }
    int run() override { return loop_.run(); }
    void quit(int status) override { loop_.quit(status); }
    bool quitting() const override { return loop_.quitting(); }

    wl_display* connection() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_subcompositor* subcompositor() const { return subcompositor_; }
    wl_shm* shm() const { return shm_; }
    xdg_wm_base* wmBase() const { return wmBase_; }
    PollLoop& loop() { return loop_; }
    // Sends what the connection holds.
    void flush();

    // A new surface of ours standing for `role` (kept where the role is).
    wl_surface* makeSurface(SurfaceRole* role);

    // Registry, shm, seat and input events (wayland_display.cpp and
    // wayland_input.cpp).
    void globalAdded(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    void globalRemoved(std::uint32_t name);
    void seatCapabilities(std::uint32_t capabilities);
    void pointerEntered(std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
    void pointerLeft(wl_surface* surface);
    void pointerMoved(wl_fixed_t x, wl_fixed_t y);
    void pointerButton(bool pressed);
    void keyboardEntered(wl_surface* surface);
    void keyboardLeft(wl_surface* surface);
    void keyPressed();
    // A surface of ours goes: input on it is forgotten.
    void surfaceGone(wl_surface* surface);

private:
    void listenToSeat();
    void prepare();
    void dispatch(bool readable);
    void applyCursor();
    // Input on `surface` at its surface-local (x, y), as the event its role
    // takes.
    void deliver(wl_surface* surface, InputKind kind, std::optional<ScreenPoint> at);
    std::optional<ScreenPoint> formPoint(wl_surface* surface, wl_fixed_t x, wl_fixed_t y) const;

    wl_display* display_;
    PollLoop loop_;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zxdg_output_manager_v1* outputManager_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::uint32_t seatVersion_ = 0;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    bool reading_ = false;

    // The pointer: over which surface of ours, since which enter.
    wl_surface* pointerSurface_ = nullptr;
    std::uint32_t pointerSerial_ = 0;
    std::optional<ScreenPoint> pointerAt_;
    wl_surface* keyboardSurface_ = nullptr;
    DeferredCursorCount cursor_{loop_, [this] { applyCursor(); }};
};

}  // namespace plorvane::wayland
