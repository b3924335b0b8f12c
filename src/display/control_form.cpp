#include "display/control_form.h"

namespace plorvane {

ControlForm4::ControlForm4(DisplayPlatform& platform, Surface sample)
    : platform_(platform), sample_(std::move(sample)) {}

ControlForm4::~ControlForm4() = default;

void ControlForm4::load(NativeWindowId host) {
    // Picture1 goes into the host window, at (0, 0), as big as its client
    // area; the sample sits at its top left on the blue background.
    Picture1 = platform_.createFormInside(host);
    if (!Picture1) {
        unload();
        return;
    }
    drawPicture();
    // The close message on the picture: it leaves the host, and the preview ends.
    Picture1->setCloseRequestHandler([this] {
        previewActive_ = false;
        unload();
    });
    Picture1->setHostGoneHandler([this] { unload(); });
    // The host changed its size: the picture is drawn again for it.
    Picture1->setResizeHandler([this] {
        if (!previewActive_) return;
        drawPicture();
        Picture1->refresh();
    });
    Picture1->show();
    Picture1->refresh();
    previewActive_ = true;
}

void ControlForm4::drawPicture() {
    picture1Surface_ = Surface(Picture1->width(), Picture1->height(), kPreviewBackground);
    copyRect(sample_, 0, 0, sample_.width(), sample_.height(), picture1Surface_, 0, 0);
    Picture1->setSurface(&picture1Surface_);
}

void ControlForm4::unload() {
    // Unloading the preview form ends the process; no marker is written.
    if (Picture1) Picture1->close();
    platform_.quit(0);
}

}  // namespace plorvane
