// Outline tracing: pen 0 walks at random, turning smoothly, and seven more
// pens repeat each step under the mirror maps of the square, so that the
// outline has the eight symmetries exactly.
//
// Every pen stands at C + Mk(pen 0 - C) for its fixed map Mk. The walk keeps
// pen 0's offset o = pen 0 - C from the integer centre C and derives every
// other pen from it: for the axis pens Mk only swaps and negates components,
// which is exact in floating point. Offsets become pixels with a rounding
// that is odd (round half away from zero), so a pen and its mirror image
// always land on mirrored pixels, and the dot, the collision read and the
// erase all use that one pixel.

#include <algorithm>
#include <array>
#include <cmath>

#include "generator/generator_context.h"

namespace plorvane::generator_detail {

namespace {

constexpr double kSqrt2 = 1.4142135623730951;

struct Vec {
    double x = 0;
    double y = 0;
};

// Pixel offset of a coordinate offset from the centre: nearest whole number,
// halves away from zero, so that pixelOffset(-t) == -pixelOffset(t).
int pixelOffset(double t) {
    const double r = std::floor(std::fabs(t) + 0.5);
    const int magnitude = r < 1e9 ? static_cast<int>(r) : 1000000000;
    return t < 0 ? -magnitude : magnitude;
}

// Scales (x, y) so that its larger component is +-1, keeping the signs. A
// vector with one component of size exactly 1 and the other not larger is
// left as it is.
void normalise(Vec& v) {
    const double ax = std::fabs(v.x);
    const double ay = std::fabs(v.y);
    if (!(ax > 1 || ay > 1 || (ax < 1 && ay < 1))) return;
    if (ax >= ay) {
        if (v.x != 0) {
            const double r = std::fabs(v.y / v.x);
            v.y = v.y < 0 ? -r : r;
        }
        v.x = v.x < 0 ? -1.0 : (v.x > 0 ? 1.0 : v.x);
    }
    if (std::fabs(v.y) > std::fabs(v.x)) {
        if (v.y != 0) {
            const double r = std::fabs(v.x / v.y);
            v.x = v.x < 0 ? -r : r;
        }
        v.y = v.y < 0 ? -1.0 : (v.y > 0 ? 1.0 : v.y);
    }
}

// v += w until both components of v are nonzero. Since w's components are
// nonzero, a component of v can be zero after at most one of the additions,
// so the loop ends after three at the most; the bound only guards that.
void addUntilNonzero(Vec& v, const Vec& w) {
    for (int i = 0; i < 8; ++i) {
        v.x += w.x;
        v.y += w.y;
        if (v.x != 0 && v.y != 0) return;
    }
}

class OutlineWalk {
public:
    explicit OutlineWalk(PictureContext& ctx)
        : ctx_(ctx),
          st_(ctx.st),
          single_(ctx.mode == PictureMode::single),
          radius_(ctx.h) {}

    void run() {
        Surface& surface = ctx_.surface;
        const OutlineLimits& limits = ctx_.limits;
        ctx_.work.dotted.clear();
        haveClosed_ = false;
        st_.walkSteps = 0;
        std::int64_t stepsLeft = limits.pictureSteps;
        for (int attempt = 1;; ++attempt) {
            st_.attempts = attempt;
            const std::int64_t limit = std::min(limits.walkSteps, stepsLeft);
            std::int64_t steps = 0;
            const Outcome outcome = runAttempt(limit, steps);
            stepsLeft -= steps;
            st_.walkSteps += steps;
            const bool closed = outcome == Outcome::ended;
            if (closed && !(st_.hhmn > st_.hitlimit)) {
                st_.outlineClosed = true;
                st_.keptWalkSteps = steps;
                writeBack();
                break;
            }
            if (attempt >= limits.attempts || stepsLeft <= 0) {
                // Out of attempts (settings outside the dialog's ranges): an
                // outline that closed, however often it crossed itself, still
                // makes a picture; one that did not would let the background
                // flood the shape.
                st_.keptWalkSteps = steps;
                if (!closed && haveClosed_) restoreLastClosed();
                st_.outlineClosed = closed || haveClosed_;
                writeBack();
                break;
            }
            if (closed) keepAsLastClosed(steps);
            erase();
        }
        ctx_.work.dotted.clear();
        // The frame just outside the surface closes the background area.
        surface.box(-1, -1, ctx_.width, ctx_.height, kBorder);
    }

private:
    enum class Outcome { ended, thrownAway };

    // Runs one attempt of at most `limit` steps; `steps` counts them.
    Outcome runAttempt(std::int64_t limit, std::int64_t& steps) {
        Surface& surface = ctx_.surface;
        const int cx = ctx_.cx;
        const int cy = ctx_.cy;
        const double r = radius_;
        if (!single_) {
            surface.box(cx - r + 1, cy - r + 1, cx + r - 1, cy + r - 1, kBorder);
            st_.rough = 1;
        }
        st_.hhmn = 0;
        ox_ = 0;
        oy_ = single_ ? -r : 0;
        st_.diag = r / kSqrt2;
        st_.detcount = 0;
        step_ = plainVector();
        bend_ = plainVector();
        turn_ = turnVector();
        if (st_.rough == 0) normalise(turn_);
        sway_ = turnVector();
        if (st_.rough == 0) normalise(sway_);
        for (int i = 1; i <= ctx_.level - 2; ++i) {
            chain_[i] = turnVector();
            if (st_.rough == 0) normalise(chain_[i]);
        }
        st_.detlimit = st_.detailfz;
        if (single_) drawMarkerCross();

        ix_ = pixelOffset(ox_);
        iy_ = pixelOffset(oy_);
        for (steps = 0; steps < limit; ++steps) {
            plotAxisPens();
            st_.detcount += 1;
            if (st_.detcount > st_.detlimit) renewDriver();
            if (single_ && outsideBox()) return Outcome::thrownAway;
            if (reachedEnd()) return Outcome::ended;
            ox_ += step_.x;
            oy_ += step_.y;
            ix_ = pixelOffset(ox_);
            iy_ = pixelOffset(oy_);
            if (ctx_.surface.pixelAt(cx + ix_, cy + iy_) == kBorder) st_.hhmn += 1;
            updateDrivers();
        }
        return Outcome::thrownAway;
    }

    void drawMarkerCross() {
        const double s = ctx_.s;
        const double r = radius_;
        const int cx = ctx_.cx;
        const int cy = ctx_.cy;
        ctx_.surface.line(cx - 2 * s, cy, cx - s, cy, kLightGrey);
        ctx_.surface.line(cx - 1.5 * s, cy - r, cx - 1.5 * s, cy + r, kLightGrey);
    }

    Vec plainVector() {
        for (;;) {
            Vec v;
            v.x = ctx_.coin() == 1 ? ctx_.U() : ctx_.U() - 1.0;
            v.y = ctx_.U();
            if (v.x != 0 && v.y != 0) return v;
        }
    }

    Vec turnVector() {
        for (;;) {
            Vec v;
            v.x = ctx_.coin() == 1 ? ctx_.U() : ctx_.U() - 1.0;
            v.y = ctx_.U();
            if (st_.complexy == 2) v.y = ctx_.coin() == 1 ? ctx_.U() : ctx_.U() - 1.0;
            if (std::fabs(v.x) != std::fabs(v.y) && v.x != 0 && v.y != 0) return v;
        }
    }

    void renewDriver() {
        st_.detlimit = st_.detailfz;
        st_.detcount = 0;
        if (ctx_.exactLevel <= 2) {
            turn_ = turnVector();
            if (st_.rough == 0) normalise(turn_);
        } else if (ctx_.exactLevel >= 3) {
            Vec& top = chain_[ctx_.level - 2];
            top = turnVector();
            if (st_.rough == 0) normalise(top);
        }
    }

    void updateDrivers() {
        const bool smooth = st_.smooth3 == 1;
        addUntilNonzero(step_, st_.circle2 == 0 ? turn_ : bend_);
        normalise(step_);
        addUntilNonzero(bend_, smooth ? sway_ : turn_);
        normalise(bend_);
        addUntilNonzero(sway_, turn_);
        if (smooth) normalise(sway_);
        if (ctx_.level >= 3) {
            addUntilNonzero(turn_, chain_[1]);
            if (smooth) normalise(turn_);
            for (int i = 1; i <= ctx_.level - 3; ++i) {
                addUntilNonzero(chain_[i], chain_[i + 1]);
                if (smooth) normalise(chain_[i]);
            }
        }
    }

    // Pen 0 or the first diagonal pen outside the square of side s about the
    // centre (its edge counts as inside). The square is taken about the
    // floored centre C, so that the start on its top edge is inside also when
    // the surface's height or width is odd.
    bool outsideBox() const {
        const double r = radius_;
        if (ox_ < -r || ox_ > r || oy_ < -r || oy_ > r) return true;
        const double qx = (ox_ + oy_) / kSqrt2;
        const double qy = (oy_ - ox_) / kSqrt2;
        return qx < -r || qx > r || qy < -r || qy > r;
    }

    bool reachedEnd() const {
        if (single_) {
            // Pen 0 level with pen 2, which mirrors it about the centre line.
            return std::floor(oy_) >= std::floor(-oy_);
        }
        const double r = radius_;
        const double fx = std::floor(ox_);
        const double fy = std::floor(oy_);
        return fx <= -r || fx >= r || fy <= -r || fy >= r;
    }

    void plot(int x, int y) {
        if (x < 0 || y < 0 || x >= ctx_.width || y >= ctx_.height) return;
        Colour& pixel = ctx_.surface.row(y)[x];
        if (pixel == kBorder) return;
        pixel = kBorder;
        ctx_.work.dotted.push_back(static_cast<std::uint32_t>(y) *
                                       static_cast<std::uint32_t>(ctx_.width) +
                                   static_cast<std::uint32_t>(x));
    }

    // Pens 0 to 7 at C + Mk(o): (x, y), (-x, y), (-x, -y), (x, -y), (y, -x),
    // (y, x), (-y, x), (-y, -x).
    void plotAxisPens() {
        const int cx = ctx_.cx;
        const int cy = ctx_.cy;
        const int x = ix_;
        const int y = iy_;
        plot(cx + x, cy + y);
        plot(cx - x, cy + y);
        plot(cx - x, cy - y);
        plot(cx + x, cy - y);
        plot(cx + y, cy - x);
        plot(cx + y, cy + x);
        plot(cx - y, cy + x);
        plot(cx - y, cy - x);
    }

    // Erasing a thrown-away attempt whitens what it drew. The marker cross
    // and the tile frame are drawn again by the next attempt, so the surface
    // is then as after erasing it whole.
    void erase() {
        Colour* pixels = ctx_.surface.row(0);
        for (const std::uint32_t index : ctx_.work.dotted) pixels[index] = kWhite;
        ctx_.work.dotted.clear();
    }

    // An attempt that closed but crossed itself too often: its dots and its
    // walk are kept in case no later attempt closes.
    void keepAsLastClosed(std::int64_t steps) {
        ctx_.work.lastClosedDots.assign(ctx_.work.dotted.begin(), ctx_.work.dotted.end());
        lastClosed_ = {ox_, oy_, step_, turn_, bend_, sway_, chain_,
                       st_.hhmn, st_.detcount, st_.detlimit, steps};
        haveClosed_ = true;
    }

    // Puts the surface and the walk back as the last closed attempt left
    // them: the attempt under way is erased, the marker cross drawn again
    // (the erase may have whitened some of it) and the kept dots restored.
    void restoreLastClosed() {
        erase();
        if (single_) drawMarkerCross();
        Colour* pixels = ctx_.surface.row(0);
        for (const std::uint32_t index : ctx_.work.lastClosedDots) pixels[index] = kBorder;
        const WalkSnapshot& w = lastClosed_;
        ox_ = w.ox;
        oy_ = w.oy;
        step_ = w.step;
        turn_ = w.turn;
        bend_ = w.bend;
        sway_ = w.sway;
        chain_ = w.chain;
        st_.hhmn = w.hhmn;
        st_.detcount = w.detcount;
        st_.detlimit = w.detlimit;
        st_.keptWalkSteps = w.steps;
    }

    // Leaves the pens and vectors in the generator's fields.
    void writeBack() {
        const double cx = ctx_.cx;
        const double cy = ctx_.cy;
        const double x = ox_;
        const double y = oy_;
        st_.a = cx + x;
        st_.b = cy + y;
        const std::array<Vec, 8> axis = {{{x, y}, {-x, y}, {-x, -y}, {x, -y},
                                          {y, -x}, {y, x}, {-y, x}, {-y, -x}}};
        for (int k = 1; k < 8; ++k) {
            st_.px[k] = cx + axis[k].x;
            st_.py[k] = cy + axis[k].y;
        }
        const double sum = (x + y) / kSqrt2;
        const double diff = (y - x) / kSqrt2;
        const std::array<Vec, 8> diagonal = {{{sum, diff}, {diff, sum}, {sum, -diff}, {diff, -sum},
                                              {-sum, -diff}, {-diff, -sum}, {-sum, diff}, {-diff, sum}}};
        for (int k = 0; k < 8; ++k) {
            st_.qx[k] = cx + diagonal[k].x;
            st_.qy[k] = cy + diagonal[k].y;
        }
        st_.stepx = step_.x;
        st_.stepy = step_.y;
        st_.turnx = turn_.x;
        st_.turny = turn_.y;
        st_.bendx = bend_.x;
        st_.bendy = bend_.y;
        st_.swayx = sway_.x;
        st_.swayy = sway_.y;
        for (int i = 0; i < 8; ++i) {
            st_.chainx[i] = chain_[i].x;
            st_.chainy[i] = chain_[i].y;
        }
    }

    PictureContext& ctx_;
    GeneratorState& st_;
    const bool single_;
    const int radius_;
    double ox_ = 0;  // pen 0 - C
    double oy_ = 0;
    int ix_ = 0;     // pixel offset of pen 0 from C
    int iy_ = 0;
    Vec step_, turn_, bend_, sway_;
    std::array<Vec, 8> chain_{};  // chain(1) .. chain(6)

    struct WalkSnapshot {
        double ox = 0, oy = 0;
        Vec step, turn, bend, sway;
        std::array<Vec, 8> chain{};
        double hhmn = 0, detcount = 0, detlimit = 0;
        std::int64_t steps = 0;
    };
    WalkSnapshot lastClosed_;
    bool haveClosed_ = false;
};

}  // namespace

void traceOutline(PictureContext& ctx) { OutlineWalk(ctx).run(); }

}  // namespace plorvane::generator_detail
