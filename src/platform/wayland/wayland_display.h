#pragma once
// Inside the Wayland backend: the connection with its globals and event loop
// (WaylandDisplay), the outputs, the forms (WaylandForm: a surface on every
// output, a layer surface where the compositor offers the layer shell, else
// a full-screen xdg toplevel) and the picture windows (WaylandPictureWindow:
// a subsurface of each of those surfaces). The display translates protocol
// events into calls of the forms' handlers and holds no behaviour of its own
// beyond what the compositor asks for (answering pings, acknowledging
// configures, following the outputs).
//
// Coordinates: every output shows the form's pixels one to one in its own
// screen pixels; where its part lies in the form's drawing area,
// platform/output_layout.h says. Scales are counted in 120ths, as the
// fractional-scale protocol counts them: a whole scale is the surfaces'
// buffer scale; a fractional one (where the compositor offers fractional
// scales and the viewporter) gives buffers of the output's pixels shown at
// the logical size through a viewport.

#include <wayland-client.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drawing/composed_picture.h"
#include "platform/cursor_count.h"
#include "platform/display_platform.h"
#include "platform/output_layout.h"
#include "platform/poll_loop.h"
#include "platform/wayland/connection_pump.h"
#include "platform/wayland/shm_picture.h"
#include "platform/wayland/wayland_platform.h"

struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct wp_viewporter;
struct wp_viewport;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;

namespace plorvane::wayland {

class WaylandDisplay;
class WaylandForm;
class WaylandPictureWindow;
class WaylandMessageWindow;
struct WaylandView;

// A monitor: its wl_output and where it lies in the compositor's logical
// layout.
struct Output {
    WaylandDisplay* display = nullptr;
    std::uint32_t name = 0;  // the registry's name of the global
    std::uint32_t version = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    std::int32_t scale = 1;
    // The current mode, in the output's pixels, and the position that
    // wl_output reports (used where xdg-output is missing).
    std::int32_t modeWidth = 0;
    std::int32_t modeHeight = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
    // The logical rectangle from xdg-output.
    std::optional<std::int32_t> logicalX, logicalY, logicalWidth, logicalHeight;
    // A done event came: what the output told is whole.
    bool ready = false;
    // The scale the compositor prefers for our surfaces on this output, in
    // 120ths, once one of them was told.
    std::optional<int> preferredScale;

    struct Rect {
        std::int32_t x, y, width, height;
    };
    // Where the output lies in logical units; nothing while unknown.
    std::optional<Rect> logical() const;
    // Screen pixels per logical unit, in 120ths: with `fractional`, the
    // scale the compositor prefers, else the one its pixels and logical
    // size give; without, the whole scale of wl_output.
    int scale120(bool fractional) const;
};

// Whether a scale in 120ths is a whole number of pixels a unit.
constexpr bool isWholeScale(int scale120) { return scale120 % 120 == 0; }

// What one of our wl_surfaces stands for, kept as its user data: input on
// it goes to `form` (or `picture`), its surface-local position converted to
// the form's pixels through `view`.
struct SurfaceRole {
    WaylandForm* form = nullptr;
    WaylandPictureWindow* picture = nullptr;  // null: the form's own surface
    WaylandView* view = nullptr;              // which output's surface
    WaylandMessageWindow* message = nullptr;  // a message window's surface (no form)
};

// One output's part of a form: its surface, in the output's own pixels.
struct WaylandView {
    WaylandForm* form = nullptr;
    Output* output = nullptr;
    std::uint32_t outputName = 0;
    PixelRect place;     // in the form's pixels
    int scale120 = 120;  // screen pixels per logical unit, in 120ths
    int unitsWide = 0;   // the output's logical size
    int unitsHigh = 0;
    wl_surface* surface = nullptr;
    wp_viewport* viewport = nullptr;              // at a fractional scale
    wp_fractional_scale_v1* fractional = nullptr;  // the scale it prefers
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zwlr_layer_surface_v1* layerSurface = nullptr;
    SurfaceRole role;
    wl_buffer* buffer = nullptr;  // the picture shown, or to be shown
    bool attached = false;        // `buffer` went with a commit
    bool configured = false;
    bool closedByCompositor = false;
    wl_callback* frame = nullptr;  // the frame callback waited for
    bool dirty = false;            // a paced commit waits for `frame`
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
    // Brings the subsurface on `view` up to date (its place, and its picture:
    // none where the sprite lies wholly off that output); takes effect with
    // that surface's next commit. False when nothing changed.
    bool place(WaylandView& view);
    // The form's views come and go: one subsurface on each.
    void addView(WaylandView& view);
    void removeView(WaylandView& view);

private:
    struct Piece {
        WaylandView* view = nullptr;
        wl_surface* surface = nullptr;
        wl_subsurface* subsurface = nullptr;
        SurfaceRole role;
        int placedLeft = INT32_MIN;
        int placedTop = INT32_MIN;
        wp_viewport* viewport = nullptr;
        int scale120 = 0;     // of the buffer attached
        bool mapped = false;  // a buffer is attached
        int generation = 0;   // of the picture attached
    };
    // The picture's buffer for a surface at `scale120`, made on first use,
    // and its size in logical units.
    struct Buffer {
        wl_buffer* buffer = nullptr;
        int units[2] = {0, 0};
    };
    const Buffer* bufferFor(int scale120);
    void dropBuffers();

    WaylandForm& form_;
    std::vector<std::unique_ptr<Piece>> pieces_;
    std::map<int, Buffer> buffers_;      // by scale
    int generation_ = 1;                 // of the picture; a refresh makes a new one
    const Surface* surface_ = nullptr;
    InputHandler input_;
    int left_ = 0;
    int top_ = 0;
    bool visible_ = false;
};

// Which surfaces a form is made of.
enum class FormKind {
    FullScreen,  // show mode: above everything, with input
    Background,  // a live wallpaper: beneath every window, no input
};

class WaylandForm final : public FormWindow, private ComposedView {
public:
    WaylandForm(WaylandDisplay& display, FormKind kind, bool layerShell);
    ~WaylandForm() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void setSurface(const Surface* surface) override { surface_ = surface; }
    void refresh() override;
    ComposedView* composedView() override { return this; }
    void setInputHandler(InputHandler handler) override { input_ = std::move(handler); }
    void show() override;
    void close() override;
    std::unique_ptr<PictureWindow> createPictureWindow() override;
    void setCloseRequestHandler(std::function<void()> handler) override { closeRequest_ = std::move(handler); }
    void setHostGoneHandler(std::function<void()> handler) override { hostGone_ = std::move(handler); }
    void setResizeHandler(std::function<void()> handler) override { resized_ = std::move(handler); }

    WaylandDisplay& display() const { return display_; }
    FormKind kind() const { return kind_; }
    bool closed() const { return closed_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    const InputHandler& input() const { return input_; }
    const std::vector<std::unique_ptr<WaylandView>>& views() const { return views_; }

    void addPicture(WaylandPictureWindow* picture) { pictures_.push_back(picture); }
    void removePicture(WaylandPictureWindow* picture) { std::erase(pictures_, picture); }

    // Something on the surface of `view` changed: commit it now, with the
    // places of the picture windows. With `paced`, a commit waits for the
    // compositor's frame callback of the one before (the sprite's moves).
    void update(WaylandView& view, bool paced);
    void updateAll(bool paced);

    // Asks for the keyboard again on the overlay layer (where the form is a
    // layer surface that asked for it alone).
    void reclaimKeyboard();

    // The outputs changed (came, went, moved, changed scale or mode): the
    // views follow, and the picture with them.
    void relayout();
    // An output goes: its view goes with it at once.
    void outputGone(const Output& output);

    // Events from the compositor, through the display's listeners.
    void configured(WaylandView& view, std::uint32_t serial);
    void frameDone(WaylandView& view);
    void closeRequested();
    void layerClosed(WaylandView& view);
    void closeCheckDone();

private:
    void showComposed(const ComposedPicture& picture) override;
    // Commits the surface of `view` with the picture windows' places; with
    // `onlyMoves`, only when one of them changed.
    void commit(WaylandView& view, bool onlyMoves = false);
    void attach(WaylandView& view);
    // Writes the view's part of the picture into a new buffer of its own.
    void paint(WaylandView& view);
    void makeSurfaces(WaylandView& view);
    // Gives the view's surface its scale and logical size.
    void applyScale(WaylandView& view);
    void destroyView(WaylandView& view);
    bool layered() const { return layerShell_; }

    WaylandDisplay& display_;
    FormKind kind_;
    bool layerShell_;
    std::vector<std::unique_ptr<WaylandView>> views_;
    std::vector<WaylandPictureWindow*> pictures_;
    const Surface* surface_ = nullptr;
    std::optional<ComposedPicture> composed_;  // what shows, when composed
    InputHandler input_;
    std::function<void()> closeRequest_;
    std::function<void()> hostGone_;
    std::function<void()> resized_;
    wl_callback* closeCheck_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool shown_ = false;
    bool closed_ = false;
};

// A message window: an xdg toplevel of a fixed size (which tiling
// compositors float), its picture in buffer pixels at a whole buffer scale:
// its size in logical units is its size in pixels over that scale.
class WaylandMessageWindow final : public MessageWindow {
public:
    // `scale` divides `width` and `height`.
    WaylandMessageWindow(WaylandDisplay& display, int width, int height, int scale, std::string title);
    ~WaylandMessageWindow() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void setSurface(const Surface* surface) override { picture_ = surface; }
    void refresh() override;
    void show() override;
    void close() override;
    void setKeyHandler(std::function<void(MessageKey)> handler) override { key_ = std::move(handler); }
    void setClickHandler(std::function<void(int, int)> handler) override { click_ = std::move(handler); }
    void setCloseRequestHandler(std::function<void()> handler) override { closeRequest_ = std::move(handler); }

    // Buffer pixels per logical unit.
    int scale() const { return scale_; }

    // Events from the compositor, through the display's listeners.
    void configured(std::uint32_t serial);
    void closeRequested();
    void keyPressed(MessageKey key);
    void buttonPressed(int x, int y);

private:
    void attach();

    WaylandDisplay& display_;
    int width_;
    int height_;
    int scale_;
    std::string title_;
    SurfaceRole role_;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    const Surface* picture_ = nullptr;
    std::function<void(MessageKey)> key_;
    std::function<void(int, int)> click_;
    std::function<void()> closeRequest_;
    bool configured_ = false;
    bool attached_ = false;
    bool closed_ = false;
};

class WaylandDisplay final : public DisplayPlatform {
public:
    WaylandDisplay(wl_display* display, WaylandShell shell);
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
    // The only window to draw inside on Wayland: the background of every
    // output (rootWindow()), where the compositor offers the layer shell.
    std::unique_ptr<FormWindow> createFormInside(NativeWindowId host) override;
    std::unique_ptr<MessageWindow> createMessageWindow(int width, int height, const std::string& title) override;
    // The largest whole scale among the outputs, kStandardDpi a unit: a
    // window shown before it is known on which output it lands is sharp on
    // the densest one, and the compositor makes it smaller (not blurred
    // larger) on the others. A fractional scale counts as the whole one
    // above it, as wl_output tells it.
    int dotsPerInch() const override { return kStandardDpi * largestScale(); }
    NativeWindowId rootWindow() const override { return usesLayerShell() ? kBackgroundWindow : 0; }
    void setEndRequestHandler(std::function<void(int status)> handler) override {
        loop_.setEndRequestHandler(std::move(handler));
    }
    int run() override { return loop_.run(); }
    void quit(int status) override { loop_.quit(status); }
    bool quitting() const override { return loop_.quitting(); }

    // What rootWindow() names: the outputs' background layer.
    static constexpr NativeWindowId kBackgroundWindow = 1;

    wl_display* connection() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_subcompositor* subcompositor() const { return subcompositor_; }
    wl_shm* shm() const { return shm_; }
    xdg_wm_base* wmBase() const { return wmBase_; }
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    wp_viewporter* viewporter() const { return viewporter_; }
    wp_fractional_scale_manager_v1* fractionalScales() const { return fractionalScales_; }
    // Fractional scales are shown exactly where both protocols are there.
    bool fractional() const { return viewporter_ && fractionalScales_; }
    bool usesLayerShell() const { return layerShell_ && shell_ != WaylandShell::Xdg; }
    PollLoop& loop() { return loop_; }
    // Sends what the connection holds.
    void flush();

    // The outputs whose place is known, in the order the compositor
    // announced them.
    std::vector<Output*> shownOutputs() const;
    // The largest whole scale (wl_output's) among the shown outputs; 1
    // without any.
    int largestScale() const;
    // Whether an output of this registry name is still there.
    bool hasOutput(std::uint32_t name) const;

    // A new surface of ours standing for `role` (kept where the role is).
    wl_surface* makeSurface(SurfaceRole* role);

    void addForm(WaylandForm* form) { forms_.push_back(form); }
    void removeForm(WaylandForm* form) { std::erase(forms_, form); }

    // Registry, output, seat and input events (wayland_display.cpp and
    // wayland_input.cpp).
    void globalAdded(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    void globalRemoved(std::uint32_t name);
    void outputDone(Output& output);
    // A surface on `output` was told the scale the compositor prefers.
    void preferredScale(Output& output, int scale120);
    void seatCapabilities(std::uint32_t capabilities);
    void pointerEntered(std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
    void pointerLeft(wl_surface* surface);
    void pointerMoved(wl_fixed_t x, wl_fixed_t y);
    void pointerButton(bool pressed);
    void keyboardEntered(wl_surface* surface);
    void keyboardLeft(wl_surface* surface);
    void keyPressed(std::uint32_t key);
    // The keyboard's keymap: the descriptor of its text, kept until the
    // next one or the end.
    void keymapReceived(std::uint32_t format, int fd, std::uint32_t size);
    // A surface of ours goes: input on it is forgotten.
    void surfaceGone(wl_surface* surface);

private:
    void listenToSeat();
    void bindXdgOutput(Output& output);
    // The forms follow the outputs, once the events of one batch are in.
    void scheduleRelayout();
    void applyCursor();
    // Input on `surface` at its surface-local (x, y), as the event its role
    // takes.
    void deliver(wl_surface* surface, InputKind kind, std::optional<ScreenPoint> at);
    std::optional<ScreenPoint> formPoint(wl_surface* surface, wl_fixed_t x, wl_fixed_t y) const;
    // Which of the keys a message window tells apart the key of this Linux
    // key code is, by the keyboard's keymap.
    MessageKey messageKey(std::uint32_t key);

    wl_display* display_;
    WaylandShell shell_;
    PollLoop loop_;
    std::unique_ptr<ConnectionPump> pump_;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zxdg_output_manager_v1* outputManager_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractionalScales_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::uint32_t seatVersion_ = 0;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::vector<WaylandForm*> forms_;
    bool relayoutDue_ = false;

    // The pointer: over which surface of ours, since which enter.
    wl_surface* pointerSurface_ = nullptr;
    std::uint32_t pointerSerial_ = 0;
    std::optional<ScreenPoint> pointerAt_;
    wl_surface* keyboardSurface_ = nullptr;
    int keymapFd_ = -1;
    std::uint32_t keymapSize_ = 0;
    std::optional<std::map<std::uint32_t, MessageKey>> messageKeys_;  // read from the keymap when first needed
    bool keymapRead_ = false;  // messageKeys_ came from a keymap
    DeferredCursorCount cursor_{loop_, [this] { applyCursor(); }};
};

}  // namespace plorvane::wayland
