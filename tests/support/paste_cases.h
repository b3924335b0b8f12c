#pragma once
// Pastes from the clipboard into the dialog's size field (three digits at
// most), one after the other, and what each leaves: shared by the dialog's
// end-to-end tests on Linux and under Wine. Each case starts from what the
// one before saved.

namespace plorvane::testing {

struct SizeFieldPaste {
    const char* clipboard;
    bool note;  // a yellow note beside the field says what was left out
    int saved;  // the size Done writes
};

inline constexpr SizeFieldPaste kSizeFieldPastes[] = {
    {"123456", true, 123},  // the first three digits
    {"abc", true, 123},     // nothing fits: the field keeps 123
    {"2x5", true, 40},      // "2", raised to the smallest size when saved
    {"77", false, 77},      // fits whole
};

}  // namespace plorvane::testing
