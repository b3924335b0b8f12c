#pragma once
// A random source that gives chosen values first, then a fixed value.

#include <deque>
#include <initializer_list>

#include "platform/random.h"

namespace plorvane::testing {

class ScriptedRandom final : public RandomSource {
public:
    ScriptedRandom(std::initializer_list<double> values, double then = 0.25)
        : values_(values), then_(then) {}
    double next() override {
        if (values_.empty()) return then_;
        const double v = values_.front();
        values_.pop_front();
        return v;
    }

private:
    std::deque<double> values_;
    double then_;
};

}  // namespace plorvane::testing
