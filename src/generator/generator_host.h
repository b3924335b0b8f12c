#pragma once
// What the shape generator asks of the form it draws for: its timers, its
// palette file list and the end of the run.

#include <filesystem>
#include <string>
#include <vector>

#include "generator/generator_state.h"

namespace plorvane {

class GeneratorHost {
public:
    virtual ~GeneratorHost() = default;

    // Called when a picture starts drawing (after the random palette pick).
    // The display form stops `Timer2` for a single shape and `Timer1` for a
    // pattern.
    virtual void stopTimers(PictureMode mode) = 0;
    // Called when the picture is finished (after the capture or tiling). The
    // display form enables `Timer2` in both modes.
    virtual void restartTimers(PictureMode mode) = 0;
    // The form becomes visible when the generator starts drawing; no-op for a
    // form that is already shown.
    virtual void showForm() {}

    // Entries of the palette file list (`File1`, pattern "*.palette"): the
    // file names (NAME.palette) as listed when the form loaded.
    virtual std::vector<std::string> paletteFileEntries() = 0;
    // The folder those entries are in.
    virtual std::filesystem::path paletteFolder() = 0;

    // The capture or a tile copy failed: the display form writes the marker
    // "0" and ends the program. When this returns, the generator call ends at
    // once and draws nothing more.
    virtual void endRun() = 0;
};

// The host of pictures drawn away from any form (the preview's sample, a
// rendered file, a benchmark): no timers and no palette files; a failed
// capture is only recorded.
class DetachedGeneratorHost : public GeneratorHost {
public:
    void stopTimers(PictureMode) override {}
    void restartTimers(PictureMode) override {}
    std::vector<std::string> paletteFileEntries() override { return {}; }
    std::filesystem::path paletteFolder() override { return {}; }
    void endRun() override { runEnded = true; }

    bool runEnded = false;
};

}  // namespace plorvane
