/*
 * Adapts the shape generator to the PictureMaker interface, with the maker serving as the
 * generator's host and capturing into its own PictureBox. Each makePicture clears two flags, runs
 * makeshape or makeshape2 by the mpattern setting, and reads the flags the generator set through
 * host callbacks: stopTimers marks a started picture, endRun a failed capture.
 */
#include "display/generator_picture_maker.h"

#include "generator/shape_generator.h"

namespace plorvane {

namespace {

class ShapeGeneratorMaker final : public PictureMaker, private GeneratorHost {
public:
    explicit ShapeGeneratorMaker(const PictureMakerContext& c)
        : files_(c.paletteFiles),
          mpattern_(c.settings.fields.mpattern),
          generator_(c.form, picture_, *this, c.random, GeneratorOptions{.composeForm = c.composeForm}) {
        applyDisplaySettings(c.settings, generator_.state());
    }

    Outcome makePicture() override {
        started_ = false;
        failed_ = false;
        // Any mpattern other than 0 or 1 runs neither generator step, so the outcome is NoPicture.
        if (mpattern_ == 0)
            generator_.makeshape();
        else if (mpattern_ == 1)
            generator_.makeshape2();
        // Failure is tested first, so a run that both started and ended reports CaptureFailed.
        if (failed_) return Outcome::CaptureFailed;
        return started_ ? Outcome::Drawn : Outcome::NoPicture;
    }
    double swidth() const override { return generator_.state().swidth; }
    const Surface& picture1() const override { return picture_.image; }
    std::optional<ComposedPicture> formPicture() const override { return generator_.formPicture(); }

private:
    // The form applies the generator's timer changes itself once the picture
    // is drawn (the generator does not yield, so only their sum counts).
    void stopTimers(PictureMode) override { started_ = true; }
    // Nothing to restart: the form restarts its own timers.
    void restartTimers(PictureMode) override {}
    std::vector<std::string> paletteFileEntries() override { return files_.entries(); }
    std::filesystem::path paletteFolder() override { return files_.path(); }
    void endRun() override { failed_ = true; }

    const FileList& files_;
    double mpattern_;
    PictureBox picture_;
    ShapeGenerator generator_;
    bool started_ = false;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<PictureMaker> makeShapeGenerator(const PictureMakerContext& context) {
    return std::make_unique<ShapeGeneratorMaker>(context);
}

}  // namespace plorvane
