// The session's idle time on X11: the MIT-SCREEN-SAVER extension's time
// since the last input, on a connection of its own with no window. The X
// server counts every key, button and pointer move, and an application's
// XResetScreenSaver (a video player's way of keeping the screen awake) sets
// the time back as input does. The server's own screen saver timeout (zero
// after `xset s off`) plays no part here.
//
// An application that holds the server's screen saver back with
// XScreenSaverSuspend leaves the idle time growing and the extension's
// state as it was (Off, or Disabled after `xset s off`); what shows the hold
// is the resource the server keeps for it, which the X-Resource extension
// lists ("SaverSuspend"). It is looked for only when a period would be
// complete. When the last hold ends, the server sets the idle time back to
// nothing.
//
// The time is read only when it could reach the timeout, and once a second
// while the saver runs (platform/idle_periods.h). No event of the extension
// helps: its ScreenSaverNotify follows the server's own saver, which may
// never come on.

#include <xcb/res.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/idle_periods.h"
#include "platform/idle_session.h"
#include "platform/poll_loop.h"
#include "platform/xcb/xcb_platform.h"

namespace plorvane {

namespace xcb {

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t atomOf(xcb_connection_t* c, const char* name, bool onlyIfExists) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// xscreensaver's daemon marks a window of its own (the root window itself
// in older versions) with _SCREENSAVER_VERSION; xscreensaver-command finds
// it among the root's children the same way.
bool xscreensaverRuns(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t version = atomOf(c, "_SCREENSAVER_VERSION", true);
    if (version == XCB_ATOM_NONE) return false;
    std::vector<xcb_window_t> windows{root};
    if (Reply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)}) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        windows.insert(windows.end(), children, children + xcb_query_tree_children_length(tree.get()));
    }
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t w : windows)
        cookies.push_back(xcb_get_property(c, 0, w, version, XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
    bool found = false;
    for (const xcb_get_property_cookie_t& cookie : cookies) {
        xcb_generic_error_t* error = nullptr;  // a child gone meanwhile
        Reply<xcb_get_property_reply_t> p{xcb_get_property_reply(c, cookie, &error)};
        std::free(error);
        if (p && p->type != XCB_ATOM_NONE) found = true;
    }
    return found;
}

class XcbIdleSession final : public IdleSession {
public:
    XcbIdleSession(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t holdType)
        : c_(connection), root_(root), holdType_(holdType) {
        loop_.watch(
            xcb_get_file_descriptor(c_), [this] { prepare(); }, [this](bool readable) { dispatch(readable); });
    }

    ~XcbIdleSession() override {
        loop_.cancel(readTask_);
        loop_.watch(-1, nullptr, nullptr);
        loop_.setEndRequestHandler(nullptr);
        xcb_disconnect(c_);
    }

    std::string source() const override { return "MIT-SCREEN-SAVER"; }

    void watchIdle(std::uint32_t timeoutMs, std::function<void()> idle, std::function<void()> active) override {
        idle_ = std::move(idle);
        active_ = std::move(active);
        periods_.emplace(Micros{timeoutMs} * kMicrosPerMilli);
        readIdleTime();
    }

    void watchChild(int pid, std::function<void(int status)> ended) override {
        saverRuns_ = loop_.watchChild(pid, [this, ended = std::move(ended)](int status) {
            saverRuns_ = false;
            if (ended) ended(status);
            // A saver mostly ends on input: see it now rather than at the
            // next reading.
            if (periods_ && !loop_.quitting()) readIdleTime();
        });
    }

    void watchDescriptor(int fd, std::function<void()> readable) override { loop_.watchAlso(fd, std::move(readable)); }
    Scheduler& scheduler() override { return loop_; }
    void setEndRequestHandler(std::function<void(int status)> handler) override {
        loop_.setEndRequestHandler(std::move(handler));
    }
    int run() override { return loop_.run(); }
    void quit(int status) override { loop_.quit(status); }

private:
    void readIdleTime() {
        loop_.cancel(readTask_);
        readTask_ = 0;
        Reply<xcb_screensaver_query_info_reply_t> info{
            xcb_screensaver_query_info_reply(c_, xcb_screensaver_query_info(c_, root_), nullptr)};
        if (!info && xcb_connection_has_error(c_)) {
            loop_.connectionLost();
            return;
        }
        // A reading refused for another reason changes nothing; the next one
        // comes as planned.
        if (info) {
            const Micros since = Micros{info->ms_since_user_input} * kMicrosPerMilli;
            const IdlePeriods::Change change = periods_->read(loop_.now(), since, [this] { return heldBack(); });
            if (change.active && active_) active_();
            if (loop_.quitting()) return;
            if (change.idle && idle_) idle_();
            if (loop_.quitting()) return;
        }
        readTask_ = loop_.callAt(periods_->nextRead(loop_.now(), saverRuns_), [this] {
            readTask_ = 0;
            readIdleTime();
        });
    }

    // Whether a client holds the server's screen saver back
    // (XScreenSaverSuspend): it then owns a resource of the type "SaverSuspend".
    bool heldBack() {
        if (holdType_ == XCB_ATOM_NONE) return false;
        Reply<xcb_res_query_clients_reply_t> clients{
            xcb_res_query_clients_reply(c_, xcb_res_query_clients(c_), nullptr)};
        if (!clients) return false;
        std::vector<xcb_res_query_client_resources_cookie_t> cookies;
        for (auto it = xcb_res_query_clients_clients_iterator(clients.get()); it.rem; xcb_res_client_next(&it))
            cookies.push_back(xcb_res_query_client_resources(c_, it.data->resource_base));
        bool held = false;
        for (const auto& cookie : cookies) {
            xcb_generic_error_t* error = nullptr;  // a client gone meanwhile
            Reply<xcb_res_query_client_resources_reply_t> r{
                xcb_res_query_client_resources_reply(c_, cookie, &error)};
            std::free(error);
            if (!r) continue;
            for (auto t = xcb_res_query_client_resources_types_iterator(r.get()); t.rem; xcb_res_type_next(&t))
                if (t.data->resource_type == holdType_ && t.data->count > 0) held = true;
        }
        return held;
    }

    // Nothing is selected; whatever comes (an error of a request whose reply
    // was not waited for) is read and dropped.
    void prepare() {
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c_)) std::free(event);
        if (xcb_connection_has_error(c_)) {
            loop_.connectionLost();
            return;
        }
        xcb_flush(c_);
    }
    void dispatch(bool readable) {
        if (loop_.connectionWasLost()) return;
        if (readable)
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) std::free(event);
        if (xcb_connection_has_error(c_)) loop_.connectionLost();
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t holdType_;
    PollLoop loop_;
    std::optional<IdlePeriods> periods_;
    Scheduler::TaskId readTask_ = 0;
    bool saverRuns_ = false;
    std::function<void()> idle_;
    std::function<void()> active_;
};

}  // namespace

}  // namespace xcb

std::unique_ptr<IdleSession> openXcbIdleSession(std::string* why, bool* otherSaverRuns) {
    if (otherSaverRuns) *otherSaverRuns = false;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    xcb_prefetch_extension_data(c, &xcb_screensaver_id);
    xcb_prefetch_extension_data(c, &xcb_res_id);
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    const auto fail = [c, why](const char* text) -> std::unique_ptr<IdleSession> {
        if (why) *why = text;
        xcb_disconnect(c);
        return nullptr;
    };
    if (!screens.rem) return fail("the X display has no screen");
    const xcb_window_t root = screens.data->root;
    if (xcb::xscreensaverRuns(c, root)) {
        if (otherSaverRuns) *otherSaverRuns = true;
        return fail(
            "xscreensaver already starts screensavers on this display; to have it start Plorvane, add "
            "\"plorvane --root\" to the programs: list of ~/.xscreensaver (see \"With xscreensaver\" in the README)");
    }
    const xcb_query_extension_reply_t* saver = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (!saver || !saver->present)
        return fail("the X server tells no idle time (it has no MIT-SCREEN-SAVER extension)");
    std::free(xcb_screensaver_query_version_reply(
        c, xcb_screensaver_query_version(c, XCB_SCREENSAVER_MAJOR_VERSION, XCB_SCREENSAVER_MINOR_VERSION), nullptr));
    // Without X-Resource an application's hold cannot be seen; its
    // XResetScreenSaver calls still are.
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(c, &xcb_res_id);
    const xcb_atom_t holdType =
        res && res->present ? xcb::atomOf(c, "SaverSuspend", false) : xcb_atom_t{XCB_ATOM_NONE};
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    return std::make_unique<xcb::XcbIdleSession>(c, root, holdType);
}

}  // namespace plorvane
