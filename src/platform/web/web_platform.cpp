#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace plorvane {

namespace {

// At a frame the tasks due by about when it shows (half a frame ahead) run
// in it: what they draw shows at the same time either way, and the form's
// 1/64 s ticks keep their rate on a 60 Hz screen, two in a frame now and
// then. A task that runs before its time sees the clock at its due time;
// the clock never goes back, so until real time catches up it stands there.
constexpr Micros kFrameLead = 8 * kMicrosPerMilli;
// A task due further off than two frames is waited for with a timeout (the
// frame timer's next tick is up to a tick and the lead away).
constexpr Micros kFrameWait = 40 * kMicrosPerMilli;
constexpr std::size_t kFrameTimesKept = 4096;

}  // namespace

// ---- The browser's side ----

// The page's show: a fixed layer over the whole page with the form's canvas,
// the sprites' canvases, and what the form shows (for repainting under a
// sprite drawn onto the form).
EM_JS(void, js_form_open, (int drawSprites, int* size), {
  document.documentElement.style.overflow = 'hidden';
  var layer = document.createElement('div');
  layer.id = 'plorvane-show';
  layer.style.cssText = 'position:fixed;left:0;top:0;right:0;bottom:0;margin:0;padding:0;overflow:hidden;' +
    'background:#000;z-index:2147483647;cursor:none;';
  var canvas = document.createElement('canvas');
  canvas.id = 'plorvane-form';
  canvas.style.cssText = 'position:absolute;left:0;top:0;display:block;';
  canvas.width = Math.max(1, window.innerWidth);
  canvas.height = Math.max(1, window.innerHeight);
  layer.appendChild(canvas);
  document.body.appendChild(layer);
  var show = { layer: layer, canvas: canvas, ctx: canvas.getContext('2d'), sprites: {},
               drawSprites: drawSprites != 0, fill: '#000', part: null, partX: 0, partY: 0 };
  /* What the form shows again, where a sprite drawn onto it was. */
  show.repaint = function(x, y, w, h) {
    var ctx = show.ctx;
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
    ctx.fillStyle = show.fill;
    ctx.fillRect(x, y, w, h);
    if (show.part) ctx.drawImage(show.part, show.partX, show.partY);
    ctx.restore();
  };
  Module.plorvaneShow = show;
  HEAP32[size >> 2] = canvas.width;
  HEAP32[(size >> 2) + 1] = canvas.height;
});

EM_JS(void, js_form_resize, (int* size), {
  var show = Module.plorvaneShow;
  if (!show) return;
  show.canvas.width = Math.max(1, window.innerWidth);
  show.canvas.height = Math.max(1, window.innerHeight);
  HEAP32[size >> 2] = show.canvas.width;
  HEAP32[(size >> 2) + 1] = show.canvas.height;
});

EM_JS(void, js_form_close, (), {
  var show = Module.plorvaneShow;
  if (!show) return;
  show.layer.remove();
  document.documentElement.style.overflow = "";
  Module.plorvaneShow = null;
});

EM_JS(void, js_set_cursor_hidden, (int hidden), {
  var show = Module.plorvaneShow;
  var cursor = hidden ? "none" : "";
  document.documentElement.style.cursor = cursor;
  if (show) show.layer.style.cursor = cursor;
});

// The form's picture: one colour or a tile repeated everywhere (`tile`
// non-zero), and over it the part at (x, y) when `part` is non-zero.
EM_JS(void, js_form_show, (int fill, const std::uint8_t* tile, int tw, int th,
                           const std::uint8_t* part, int pw, int ph, int px, int py), {
  var show = Module.plorvaneShow;
  if (!show) return;
  var ctx = show.ctx;
  function canvasOf(ptr, w, h) {
    var c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.subarray(ptr, ptr + w * h * 4)), w, h), 0, 0);
    return c;
  }
  if (tile) {
    show.fill = ctx.createPattern(canvasOf(tile, tw, th), 'repeat');
  } else {
    show.fill = 'rgb(' + (fill & 255) + ',' + ((fill >> 8) & 255) + ',' + ((fill >> 16) & 255) + ')';
  }
  ctx.fillStyle = show.fill;
  ctx.fillRect(0, 0, show.canvas.width, show.canvas.height);
  show.part = null;
  if (part && pw > 0 && ph > 0) {
    if (show.drawSprites) {
      // Kept to repaint what a sprite drawn onto the form covered.
      show.part = canvasOf(part, pw, ph);
      show.partX = px;
      show.partY = py;
      ctx.drawImage(show.part, px, py);
    } else {
      ctx.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.subarray(part, part + pw * ph * 4)), pw, ph), px, py);
    }
  }
  for (var id in show.sprites) {
    var s = show.sprites[id];
    if (show.drawSprites && s.visible) ctx.drawImage(s.canvas, s.x, s.y);
  }
});

EM_JS(void, js_sprite_create, (int id), {
  var show = Module.plorvaneShow;
  if (!show) return;
  var c = document.createElement('canvas');
  c.width = 0;
  c.height = 0;
  var s = { canvas: c, x: 0, y: 0, visible: false };
  if (!show.drawSprites) {
    c.className = 'plorvane-sprite';
    c.style.cssText = 'position:absolute;left:0;top:0;display:none;pointer-events:none;will-change:transform;';
    show.layer.appendChild(c);
  }
  show.sprites[id] = s;
});

EM_JS(void, js_sprite_destroy, (int id), {
  var show = Module.plorvaneShow;
  if (!show || !show.sprites[id]) return;
  var s = show.sprites[id];
  if (s.canvas.parentNode) s.canvas.remove();
  delete show.sprites[id];
});

// A sprite's new pixels (drawn onto the form at once, where it is drawn there).
EM_JS(void, js_sprite_put, (int id, const std::uint8_t* pixels, int w, int h), {
  var show = Module.plorvaneShow;
  if (!show || !show.sprites[id]) return;
  var s = show.sprites[id];
  if (show.drawSprites && s.visible) show.repaint(s.x, s.y, s.canvas.width, s.canvas.height);
  s.canvas.width = w;
  s.canvas.height = h;
  if (w > 0 && h > 0)
    s.canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.subarray(pixels, pixels + w * h * 4)), w, h), 0, 0);
  if (show.drawSprites && s.visible && w > 0 && h > 0) show.ctx.drawImage(s.canvas, s.x, s.y);
});

EM_JS(void, js_sprite_place, (int id, int x, int y, int visible), {
  var show = Module.plorvaneShow;
  if (!show || !show.sprites[id]) return;
  var s = show.sprites[id];
  var shown = visible != 0;
  if (show.drawSprites) {
    if (s.visible && (s.x != x || s.y != y || !shown)) show.repaint(s.x, s.y, s.canvas.width, s.canvas.height);
    if (shown && s.canvas.width > 0 && s.canvas.height > 0) show.ctx.drawImage(s.canvas, x, y);
  } else {
    if (s.x != x || s.y != y) s.canvas.style.transform = 'translate(' + x + 'px,' + y + 'px)';
    if (s.visible != shown) s.canvas.style.display = shown ? 'block' : 'none';
  }
  s.x = x;
  s.y = y;
  s.visible = shown;
});

// The pointer's last place on the page (the page's script follows it from
// the start, so that a still pointer is known before the show begins).
EM_JS(int, js_pointer, (int* at), {
  var p = window.plorvanePointer;
  if (!p) return 0;
  HEAP32[at >> 2] = p.x;
  HEAP32[(at >> 2) + 1] = p.y;
  return 1;
});

EM_JS(double, js_seconds_since_midnight, (), {
  var d = new Date();
  return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() + d.getMilliseconds() / 1000;
});

EM_JS(void, js_canvas_show, (const char* id, const std::uint8_t* pixels, int w, int h), {
  var canvas = document.getElementById(UTF8ToString(id));
  if (!canvas) return;
  canvas.width = w;
  canvas.height = h;
  // A view of the module's memory, not a copy: the browser copies it once,
  // into the canvas.
  canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4), w, h), 0, 0);
});

EM_JS(void, js_show_ended, (int status), {
  if (Module.onShowEnded) Module.onShowEnded(status);
});

EM_JS(void, js_report, (const char* line), {
  var text = UTF8ToString(line);
  console.error(text);
  if (Module.onReport) Module.onReport(text);
});

namespace {

// A rectangle of a surface as RGBA bytes (the surface keeps red in the low
// byte, so a pixel with its top byte set is one).
std::vector<std::uint32_t> rgba(const Surface& s, int left, int top, int width, int height) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)));
    for (int y = 0; y < height; ++y) {
        const Colour* row = s.row(top + y) + left;
        std::uint32_t* to = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) to[x] = (row[x] & Surface::kColourMask) | 0xFF000000u;
    }
    return out;
}

const std::uint8_t* bytes(const std::vector<std::uint32_t>& v) {
    return reinterpret_cast<const std::uint8_t*>(v.data());
}

class WebForm;

class WebSprite final : public PictureWindow {
public:
    WebSprite(WebForm& form, int id);
    ~WebSprite() override;

    void setSurface(const Surface* surface) override { surface_ = surface; }
    void refresh() override;
    void setInputHandler(InputHandler handler) override { input_ = std::move(handler); }
    void move(int left, int top) override {
        left_ = left;
        top_ = top;
        place();
    }
    int left() const override { return left_; }
    int top() const override { return top_; }
    void setVisible(bool visible) override {
        visible_ = visible;
        place();
    }
    bool visible() const override { return visible_; }

    bool contains(ScreenPoint p) const {
        return visible_ && surface_ && p.x >= left_ && p.y >= top_ && p.x < left_ + surface_->width() &&
               p.y < top_ + surface_->height();
    }
    const InputHandler& input() const { return input_; }

private:
    void place() { js_sprite_place(id_, left_, top_, visible_ ? 1 : 0); }

    WebForm& form_;
    int id_;
    const Surface* surface_ = nullptr;
    InputHandler input_;
    int left_ = 0;
    int top_ = 0;
    bool visible_ = false;
};

class WebForm final : public FormWindow, public ComposedView {
public:
    WebForm(WebPlatform& platform, Scheduler& scheduler, bool drawSprites)
        : platform_(platform), scheduler_(scheduler) {
        int size[2] = {0, 0};
        js_form_open(drawSprites ? 1 : 0, size);
        width_ = size[0];
        height_ = size[1];
        const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
        emscripten_set_keydown_callback(window, this, true, &WebForm::onKey);
        emscripten_set_mousedown_callback(window, this, true, &WebForm::onButton);
        emscripten_set_wheel_callback(window, this, true, &WebForm::onWheel);
        emscripten_set_touchstart_callback(window, this, true, &WebForm::onTouch);
        emscripten_set_mousemove_callback(window, this, true, &WebForm::onMove);
        emscripten_set_resize_callback(window, this, false, &WebForm::onResize);
        platform_.setCloseRequester([this] { requestClose(); });
    }
    ~WebForm() override { close(); }

    int width() const override { return width_; }
    int height() const override { return height_; }
    void show() override {}
    void close() override {
        if (closed_) return;
        closed_ = true;
        platform_.setCloseRequester({});
        const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
        emscripten_set_keydown_callback(window, nullptr, true, nullptr);
        emscripten_set_mousedown_callback(window, nullptr, true, nullptr);
        emscripten_set_wheel_callback(window, nullptr, true, nullptr);
        emscripten_set_touchstart_callback(window, nullptr, true, nullptr);
        emscripten_set_mousemove_callback(window, nullptr, true, nullptr);
        emscripten_set_resize_callback(window, nullptr, false, nullptr);
        js_form_close();
    }

    void setSurface(const Surface* surface) override { surface_ = surface; }
    // The whole surface, when no composed picture is given.
    void refresh() override {
        if (closed_ || !surface_) return;
        const int w = std::min(width_, surface_->width());
        const int h = std::min(height_, surface_->height());
        const std::vector<std::uint32_t> pixels = rgba(*surface_, 0, 0, w, h);
        js_form_show(0, nullptr, 0, 0, bytes(pixels), w, h, 0, 0);
    }
    void setInputHandler(InputHandler handler) override { input_ = std::move(handler); }

    std::unique_ptr<PictureWindow> createPictureWindow() override {
        auto sprite = std::make_unique<WebSprite>(*this, ++lastSpriteId_);
        sprites_.push_back(sprite.get());
        return sprite;
    }
    void forget(WebSprite* sprite) { std::erase(sprites_, sprite); }

    ComposedView* composedView() override { return this; }
    // The tile goes to the browser once and is repeated there; only the
    // part's rectangle is copied out of the form's surface.
    void showComposed(const ComposedPicture& picture) override {
        if (closed_) return;
        std::vector<std::uint32_t> tilePixels;
        const Surface* tile = shownTile(picture);
        if (tile) tilePixels = rgba(*tile, 0, 0, tile->width(), tile->height());
        const PartRect part = shownPart(picture);
        std::vector<std::uint32_t> partPixels;
        if (!part.empty())
            partPixels = rgba(*picture.part, part.left, part.top, part.right - part.left, part.bottom - part.top);
        js_form_show(static_cast<int>(picture.fill & Surface::kColourMask), tile ? bytes(tilePixels) : nullptr,
                     tile ? tile->width() : 0, tile ? tile->height() : 0,
                     part.empty() ? nullptr : bytes(partPixels), part.right - part.left, part.bottom - part.top,
                     part.left, part.top);
    }

    void setCloseRequestHandler(std::function<void()> handler) override { closeRequest_ = std::move(handler); }
    void setHostGoneHandler(std::function<void()> handler) override { (void)handler; }
    void setResizeHandler(std::function<void()> handler) override { resize_ = std::move(handler); }

    // The page asks the show to end (it left full screen).
    void requestClose() {
        if (!closed_ && closeRequest_) closeRequest_();
    }

private:
    void deliver(const InputEvent& event) {
        if (closed_ || platform_.quitting()) return;
        // A move or a button over the sprite is the sprite's, as its own
        // window would receive it.
        if (event.kind != InputKind::KeyPressed) {
            for (WebSprite* s : sprites_) {
                if (s->contains(event.pointer) && s->input()) {
                    s->input()(event);
                    return;
                }
            }
        }
        if (input_) input_(event);
    }

    static int onKey(int, const EmscriptenKeyboardEvent* e, void* self) {
        if (e->repeat) return 1;
        static_cast<WebForm*>(self)->deliver(InputEvent{InputKind::KeyPressed, {}});
        return 1;
    }
    static int onButton(int, const EmscriptenMouseEvent* e, void* self) {
        static_cast<WebForm*>(self)->deliver(
            InputEvent{InputKind::ButtonPressed, {static_cast<int>(e->clientX), static_cast<int>(e->clientY)}});
        return 1;
    }
    static int onWheel(int, const EmscriptenWheelEvent* e, void* self) {
        static_cast<WebForm*>(self)->deliver(InputEvent{
            InputKind::ButtonPressed, {static_cast<int>(e->mouse.clientX), static_cast<int>(e->mouse.clientY)}});
        return 1;
    }
    static int onTouch(int, const EmscriptenTouchEvent* e, void* self) {
        ScreenPoint at;
        if (e->numTouches > 0) at = {static_cast<int>(e->touches[0].clientX), static_cast<int>(e->touches[0].clientY)};
        static_cast<WebForm*>(self)->deliver(InputEvent{InputKind::ButtonPressed, at});
        return 1;
    }
    static int onMove(int, const EmscriptenMouseEvent* e, void* self) {
        static_cast<WebForm*>(self)->deliver(
            InputEvent{InputKind::MouseMoved, {static_cast<int>(e->clientX), static_cast<int>(e->clientY)}});
        return 0;
    }
    static int onResize(int, const EmscriptenUiEvent*, void* self) {
        auto* form = static_cast<WebForm*>(self);
        if (form->closed_) return 0;
        int size[2] = {0, 0};
        js_form_resize(size);
        if (size[0] == form->width_ && size[1] == form->height_) return 0;
        form->width_ = size[0];
        form->height_ = size[1];
        // The canvas lost its pixels with its size: the form draws anew.
        if (form->resize_) form->scheduler_.callAt(form->scheduler_.now(), [form] {
            if (!form->closed_ && form->resize_) form->resize_();
        });
        return 0;
    }

    WebPlatform& platform_;
    Scheduler& scheduler_;
    int width_ = 0;
    int height_ = 0;
    bool closed_ = false;
    const Surface* surface_ = nullptr;
    InputHandler input_;
    std::function<void()> closeRequest_;
    std::function<void()> resize_;
    std::vector<WebSprite*> sprites_;
    int lastSpriteId_ = 0;
};

WebSprite::WebSprite(WebForm& form, int id) : form_(form), id_(id) { js_sprite_create(id_); }

WebSprite::~WebSprite() {
    form_.forget(this);
    js_sprite_destroy(id_);
}

void WebSprite::refresh() {
    if (!surface_) return;
    const std::vector<std::uint32_t> pixels = rgba(*surface_, 0, 0, surface_->width(), surface_->height());
    js_sprite_put(id_, bytes(pixels), surface_->width(), surface_->height());
}

}  // namespace

// ---- Scheduler ----

WebScheduler::~WebScheduler() { stop(); }

Micros WebScheduler::now() const {
    const Micros real = static_cast<Micros>(std::llround(emscripten_get_now() * 1000.0));
    return std::max(real, clock_);
}

Scheduler::TaskId WebScheduler::callAt(Micros when, std::function<void()> task) {
    const TaskId id = queue_.add(when, std::move(task));
    arm();
    return id;
}

void WebScheduler::cancel(TaskId id) {
    queue_.cancel(id);
    arm();
}

void WebScheduler::stop() {
    stopped_ = true;
    queue_.clear();
    arm();
}

void WebScheduler::runDue(Micros until) {
    inRun_ = true;
    while (!stopped_) {
        // The clock stands at least at the task's due time while it runs, so
        // that a timer it restarts falls on the next step of the grid, which
        // may still be due in this frame.
        const std::optional<Micros> due = queue_.nextDue();
        if (!due || *due > until) break;
        clock_ = std::max(clock_, *due);
        std::optional<std::function<void()>> task = queue_.takeDue(until);
        if (!task) break;
        (*task)();
    }
    inRun_ = false;
    arm();
}

int WebScheduler::onFrame(double time, void* self) {
    auto* s = static_cast<WebScheduler*>(self);
    s->frameId_ = 0;
    if (s->frameTimes_.size() >= kFrameTimesKept) s->frameTimes_.erase(s->frameTimes_.begin());
    s->frameTimes_.push_back(time);
    s->runDue(s->now() + kFrameLead);
    return 0;  // one frame; arm() asks for the next one when it is needed
}

void WebScheduler::onTimeout(void* self) {
    auto* s = static_cast<WebScheduler*>(self);
    s->timeoutId_ = 0;
    s->runDue(s->now());
}

// Asks the browser to wake the scheduler for its first task: at the next
// animation frame when it falls due within about a frame, else by a
// timeout, with no frames requested while it waits.
void WebScheduler::arm() {
    if (inRun_) return;
    const std::optional<Micros> due = stopped_ ? std::nullopt : queue_.nextDue();
    const bool wantFrame = due && *due - now() <= kFrameWait;
    const bool wantTimeout = due && !wantFrame;
    if (!wantFrame && frameId_) {
        emscripten_cancel_animation_frame(frameId_);
        frameId_ = 0;
    }
    if (timeoutId_ && (!wantTimeout || timeoutDue_ != *due)) {
        emscripten_clear_timeout(timeoutId_);
        timeoutId_ = 0;
    }
    if (wantFrame && !frameId_) {
        ++framesRequested_;
        frameId_ = emscripten_request_animation_frame(&WebScheduler::onFrame, this);
    }
    if (wantTimeout && !timeoutId_) {
        ++timeoutsSet_;
        timeoutDue_ = *due;
        const double ms = std::ceil(static_cast<double>(*due - now()) / kMicrosPerMilli);
        timeoutId_ = emscripten_set_timeout(&WebScheduler::onTimeout, std::max(ms, 0.0), this);
    }
}

double WebTimeOfDay::secondsSinceMidnight() const { return js_seconds_since_midnight(); }

// ---- Platform ----

WebPlatform::WebPlatform(WebSpriteDrawing spriteDrawing)
    : cursor_(scheduler_, [this] { js_set_cursor_hidden(cursor_.hidden() ? 1 : 0); }),
      spriteDrawing_(spriteDrawing) {}

WebPlatform::~WebPlatform() {
    scheduler_.stop();
    js_set_cursor_hidden(0);
}

std::optional<ScreenPoint> WebPlatform::pointerPosition() const {
    int at[2] = {0, 0};
    if (!js_pointer(at)) return std::nullopt;
    return ScreenPoint{at[0], at[1]};
}

std::unique_ptr<FormWindow> WebPlatform::createFullScreenForm() {
    return std::make_unique<WebForm>(*this, scheduler_, spriteDrawing_ == WebSpriteDrawing::Draw);
}

void WebPlatform::requestClose() {
    if (closeRequester_) closeRequester_();
}

void WebPlatform::quit(int status) {
    if (quitting_) return;
    quitting_ = true;
    scheduler_.stop();
    js_set_cursor_hidden(0);
    // The handler may let this platform go: it runs once the event that
    // called quit() is over.
    struct Call {
        std::function<void(int)> handler;
        int status;
    };
    auto* call = new Call{quitHandler_, status};
    emscripten_set_timeout(
        [](void* data) {
            std::unique_ptr<Call> c(static_cast<Call*>(data));
            if (c->handler) c->handler(c->status);
        },
        0, call);
}

void showSurfaceOnCanvas(const std::string& canvasId, Surface&& surface) {
    // The pixels become the canvas's bytes where they are (red, green, blue
    // and an opaque alpha), the surface used up: no second picture-sized
    // buffer to write, which costs more than the conversion.
    const int w = surface.width(), h = surface.height();
    for (int y = 0; y < h; ++y) {
        Colour* row = surface.row(y);
        for (int x = 0; x < w; ++x) row[x] = (row[x] & Surface::kColourMask) | 0xFF000000u;
    }
    js_canvas_show(canvasId.c_str(), reinterpret_cast<const std::uint8_t*>(surface.row(0)), w, h);
}

void tellPageShowEnded(int status) { js_show_ended(status); }

void reportOnPage(const std::string& line) { js_report(line.c_str()); }

}  // namespace plorvane
