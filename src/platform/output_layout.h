#pragma once
// Where each monitor's pixels lie in a full-screen form's drawing area, from
// the places that the window system gives the monitors in its logical
// layout and each monitor's own scale (screen pixels per logical unit).
//
// Every monitor shows the form's pixels one to one in its own screen
// pixels, so its part of the form is as large as the monitor is in pixels.
// Its top left is its logical place at the smallest scale of all monitors,
// moved right (down) just so far that it starts after every monitor that
// lies wholly to its left (above it). With one scale everywhere that is the
// logical layout at that scale, gaps and offsets included; monitors side by
// side at different scales join without a gap, and no two parts overlap.

#include <vector>

namespace plorvane {

struct LogicalOutput {
    // The monitor's rectangle in the logical layout.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Screen pixels per logical unit (fractional scales allowed).
    double scale = 1;
};

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct OutputLayout {
    // The drawing area: the bounding box of the parts, from (0, 0).
    int width = 0;
    int height = 0;
    // Each monitor's part, in the order given.
    std::vector<PixelRect> parts;
};

// A monitor's size in its own pixels: its logical size times its scale,
// rounded.
int pixelExtent(int logical, double scale);

OutputLayout layOutOutputs(const std::vector<LogicalOutput>& outputs);

// Scales in 120ths of a screen pixel per logical unit (120: one pixel a
// unit; 180: a scale of 1.5).
//
// The step of the logical positions that lie on whole pixels: a picture
// placed on them shows one to one, never between two pixels.
int wholePixelStep(int scale120);
// The last position on that step at or before `pixels` (a place in the
// output's pixels), in logical units.
int unitsAtOrBefore(int pixels, int scale120);
// The smallest size of at least `pixels` that is a whole number of logical
// units, and that number.
int wholeUnitPixels(int pixels, int scale120);
int pixelsToUnits(int pixels, int scale120);

}  // namespace plorvane
