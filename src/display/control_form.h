#pragma once
// The preview form `ControlForm4`: shows the sample picture inside the host
// window that the system's display settings gave ("/P id"), at the top left
// of its client area on a blue background, until that window goes away or
// the picture is told to close; a host that changes its size gets the
// picture at its new size. The form itself never shows.

#include <memory>

#include "drawing/surface.h"
#include "platform/display_platform.h"

namespace plorvane {

inline constexpr Colour kPreviewBackground = packColour(0, 0, 255);

class ControlForm4 {
public:
    // `sample` is the picture to show (160 x 120).
    ControlForm4(DisplayPlatform& platform, Surface sample);
    ~ControlForm4();
    ControlForm4(const ControlForm4&) = delete;
    ControlForm4& operator=(const ControlForm4&) = delete;

    // The loading step. Shows the sample in `host` and returns; the process
    // ends (quit with status 0) when the host goes, when the picture is told
    // to close, or at once when `host` is 0 or names no window.
    void load(NativeWindowId host);

    bool PreviewActive() const { return previewActive_; }
    const Surface& picture1Surface() const { return picture1Surface_; }

private:
    // Picture1's surface, as large as the host: the sample at its top left
    // on the blue background.
    void drawPicture();
    void unload();

    DisplayPlatform& platform_;
    Surface sample_;
    Surface picture1Surface_;
    std::unique_ptr<FormWindow> Picture1;
    bool previewActive_ = false;
};

}  // namespace plorvane
