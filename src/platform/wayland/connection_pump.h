#pragma once
// A Wayland connection served by a PollLoop: before every sleep the events
// already read are handled and the requests sent; after it the new events
// are read and handled. A protocol error or a hang-up is the loop's lost
// connection.

#include <wayland-client.h>

#include "platform/poll_loop.h"

namespace plorvane::wayland {

class ConnectionPump {
public:
    ConnectionPump(wl_display* display, PollLoop& loop);
    // Ends the loop's watch; the connection stays open.
    ~ConnectionPump();
    ConnectionPump(const ConnectionPump&) = delete;
    ConnectionPump& operator=(const ConnectionPump&) = delete;

    // Sends what the connection holds.
    void flush();

private:
    void prepare();
    void dispatch(bool readable);

    wl_display* display_;
    PollLoop& loop_;
    bool reading_ = false;
};

}  // namespace plorvane::wayland
