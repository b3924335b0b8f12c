// The Windows dialog form at the density of its monitor: laid out at the
// density the system gives its window, and laid out again when the window
// comes to a monitor of another density (WM_DPICHANGED).
//
// The configuration dialog itself at the system's density: every caption
// of a button shown whole.
//
// scripts/test-windows.sh runs these tests a second time in a Wine prefix
// whose LogPixels is 192, with PLORVANE_TEST_DPI=192 so that a run that
// silently stayed at 96 fails.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dialog/shapes5.h"
#include "palettes/swatch_display.h"
#include "platform/headless/headless_platform.h"
#include "platform/random.h"
#include "platform/win32/test_dialog_host.h"
#include "platform/win32/ui/dialog_form.h"
#include "support/temp_dir.h"

namespace plorvane {
namespace {

RECT rectIn(HWND form, HWND child) {
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

PixelPlace placeOf(HWND form, const Control& control) {
    const RECT r = rectIn(form, win32::controlWindow(control));
    return PixelPlace{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

HFONT fontOf(const Control& control) {
    return reinterpret_cast<HFONT>(::SendMessageW(win32::controlWindow(control), WM_GETFONT, 0, 0));
}

int fontHeight(const Control& control) {
    LOGFONTW description{};
    const HFONT font = fontOf(control);
    ::GetObjectW(font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT), sizeof description,
                 &description);
    return std::abs(description.lfHeight);
}

HWND focusMark(HWND form) { return ::FindWindowExW(form, nullptr, L"PlorvaneFocusMark", nullptr); }

// The width of the focus ring around `control`, which has the keyboard.
int ringWidth(HWND form, const Control& control) {
    const RECT mark = rectIn(form, focusMark(form));
    const RECT inside = rectIn(form, win32::controlWindow(control));
    return inside.left - mark.left;
}

// Within a pixel of `pixels96` (a length at 96 dots per inch) at `dpi`: what
// rounding each edge to its pixel allows.
::testing::AssertionResult scaledFrom96(int got, int pixels96, int dpi) {
    const double exact = pixels96 * dpi / 96.0;
    if (got >= exact - 1.0 && got <= exact + 1.0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " is not " << pixels96 << " at 96 scaled to " << dpi
                                         << " (" << exact << ")";
}

// The places of a few controls of the dialog's first page, in twips.
const std::vector<TwipRect> kPlaces = {
    {120, 240, 3735, 255},    // a label
    {2040, 1560, 375, 285},   // a field
    {9600, 6960, 1215, 495},  // a check box
    {1920, 2160, 1215, 495},  // an option button
    {4800, 240, 1215, 870},   // a list
    {7200, 7920, 1215, 495},  // a button
};

struct DialogDensity : ::testing::Test {
    void SetUp() override {
        owned = win32::createDialogForm(host);
        ASSERT_NE(owned, nullptr) << "no window could be made";
        form = owned.get();
        window = static_cast<win32::NativeDialogForm&>(*form).window();
        form->show();
        Label& label = form->addLabel(kPlaces[0]);
        label.setCaption("Done");
        TextField& field = form->addTextField(kPlaces[1]);
        CheckBox& check = form->addCheckBox(kPlaces[2]);
        check.setCaption("Smoothness is random");
        OptionButton& option = form->addOptionButton(kPlaces[3]);
        option.setCaption("Fancy");
        ListBox& list = form->addListBox(kPlaces[4]);
        list.setEntries({"sunset", "sea"});
        Button& button = form->addButton(kPlaces[5]);
        button.setCaption("Done");
        controls = {&label, &field, &check, &option, &list, &button};
        roomy = &label;
        keyboard = &field;
        ::SetFocus(win32::controlWindow(field));
    }

    // Every control at its place at `dpi`, within a pixel of its place at 96
    // scaled to `dpi`.
    void expectLaidOutAt(int dpi) {
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const PixelPlace got = placeOf(window, *controls[i]);
            const PixelPlace at96 = pixelPlace(kPlaces[i], 96);
            EXPECT_EQ(got, pixelPlace(kPlaces[i], dpi)) << "control " << i << " at " << dpi;
            EXPECT_TRUE(scaledFrom96(got.left, at96.left, dpi)) << "control " << i;
            EXPECT_TRUE(scaledFrom96(got.top, at96.top, dpi)) << "control " << i;
            EXPECT_TRUE(scaledFrom96(got.width, at96.width, dpi)) << "control " << i;
            EXPECT_TRUE(scaledFrom96(got.height, at96.height, dpi)) << "control " << i;
        }
        // The dialog's font is 8 points: 11 pixels at 96; the ring 3 pixels.
        EXPECT_TRUE(scaledFrom96(fontHeight(*roomy), 11, dpi)) << "the font at " << dpi;
        EXPECT_EQ(fontOf(*keyboard), fontOf(*roomy));
        EXPECT_TRUE(::IsWindowVisible(focusMark(window)));
        EXPECT_EQ(ringWidth(window, *keyboard), scaledPixels(3, dpi));
    }

    testing::TestDialogHost host;
    std::unique_ptr<DialogForm> owned;
    DialogForm* form = nullptr;
    HWND window = nullptr;
    std::vector<Control*> controls;
    Control* roomy = nullptr;
    Control* keyboard = nullptr;
};

// The tests' program carries the program's manifest, as the system reads
// it when the program starts: per-monitor awareness, version 2 where the
// system has it, else version 1; per monitor where only the older setting
// is read.
TEST(DialogDensityManifest, DeclaresTheProgramAwareOfEachMonitorsDensity) {
    const auto setting = [](const wchar_t* space, const wchar_t* name) {
        wchar_t value[128] = {};
        SIZE_T written = 0;
        if (!::QueryActCtxSettingsW(0, nullptr, space, name, value, 128, &written)) return std::wstring();
        return std::wstring(value);
    };
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true/pm");
    EXPECT_EQ(::GetAwarenessFromDpiAwarenessContext(::GetThreadDpiAwarenessContext()),
              DPI_AWARENESS_PER_MONITOR_AWARE);
}

TEST_F(DialogDensity, TheFormIsLaidOutAtTheDensityOfItsMonitor) {
    const HDC screen = ::GetDC(nullptr);
    const int systemDpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    // The run in a prefix of another LogPixels says which it expects.
    if (const char* expected = std::getenv("PLORVANE_TEST_DPI")) {
        ASSERT_EQ(systemDpi, std::atoi(expected));
    }
    // Wine has one density for every monitor: the system's.
    EXPECT_EQ(form->dotsPerInch(), systemDpi);
    expectLaidOutAt(form->dotsPerInch());
}

TEST_F(DialogDensity, AMoveToAMonitorOfTwiceTheDensityLaysTheFormOutAgainAndBackAtTheFirst) {
    const int first = form->dotsPerInch();
    const int second = 2 * first;
    RECT before;
    ::GetWindowRect(window, &before);
    std::vector<PixelPlace> placesBefore;
    for (const Control* control : controls) placesBefore.push_back(placeOf(window, *control));
    const HFONT fontBefore = fontOf(*roomy);
    const int captionFontBefore = fontHeight(*controls[2]);
    int resizes = 0;
    form->setResizeHandler([&] { ++resizes; });
    form->addMenu("Options").addItem("Quit");

    // The window of a second monitor the system offers the window (its size
    // need not be the first's twice).
    const RECT suggested{before.left + 40, before.top + 30, before.right - 100, before.bottom - 60};
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(second, second), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form->dotsPerInch(), second);
    RECT now;
    ::GetWindowRect(window, &now);
    EXPECT_TRUE(::EqualRect(&now, &suggested));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const PixelPlace got = placeOf(window, *controls[i]);
        EXPECT_EQ(got, pixelPlace(kPlaces[i], second)) << "control " << i;
        EXPECT_LE(std::abs(got.width - 2 * placesBefore[i].width), 1) << "control " << i;
        EXPECT_LE(std::abs(got.height - 2 * placesBefore[i].height), 1) << "control " << i;
    }
    expectLaidOutAt(second);
    EXPECT_NE(fontOf(*roomy), fontBefore);
    // A caption made smaller to fit its box fits its bigger box anew: no
    // smaller than before, no bigger than the font.
    EXPECT_GE(fontHeight(*controls[2]), captionFontBefore);
    EXPECT_LE(fontHeight(*controls[2]), fontHeight(*roomy));
    // The drawing area is the new window's less the menu bar.
    RECT client;
    ::GetClientRect(window, &client);
    EXPECT_EQ(form->width(), client.right);
    EXPECT_EQ(form->height(), client.bottom);
    EXPECT_EQ(resizes, 1);

    // Back to the first monitor: as before, the system's font again.
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(first, first), reinterpret_cast<LPARAM>(&before));
    EXPECT_EQ(form->dotsPerInch(), first);
    ::GetWindowRect(window, &now);
    EXPECT_TRUE(::EqualRect(&now, &before));
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(placeOf(window, *controls[i]), placesBefore[i]) << "control " << i;
    EXPECT_EQ(fontOf(*roomy), fontBefore);
    EXPECT_EQ(fontHeight(*controls[2]), captionFontBefore);
    EXPECT_EQ(ringWidth(window, *keyboard), scaledPixels(3, first));
    EXPECT_EQ(resizes, 2);
}

// The shown captions of one kind are shown in one font, the one in which
// the longest fits: a neighbour is never larger than the rest of its kind.
// A hidden caption no longer counts, and another kind keeps its own font.
TEST_F(DialogDensity, CaptionsOfOneKindShareTheFontTheirLongestFitsIn) {
    const int full = fontHeight(*roomy);
    CheckBox& crowded = form->addCheckBox({9600, 7560, 1215, 495});
    crowded.setCaption("Smoothness is random whenever a picture is made anew");
    CheckBox& roomyToo = form->addCheckBox({9600, 8160, 1215, 495});
    roomyToo.setCaption("Size is random");
    CheckBox& first = *static_cast<CheckBox*>(controls[2]);

    ASSERT_LT(fontHeight(crowded), full) << "the long caption needs a smaller font";
    EXPECT_EQ(fontHeight(roomyToo), fontHeight(crowded));
    EXPECT_EQ(fontHeight(first), fontHeight(crowded));
    EXPECT_EQ(fontHeight(*controls[5]), full) << "a button is of another kind";

    crowded.setVisible(false);
    EXPECT_GT(fontHeight(roomyToo), fontHeight(crowded));
    EXPECT_EQ(fontHeight(roomyToo), fontHeight(first));
    crowded.setVisible(true);
    EXPECT_EQ(fontHeight(roomyToo), fontHeight(crowded));
}

TEST_F(DialogDensity, PictureWindowsKeepTheirPlaceInScreenPixels) {
    std::unique_ptr<PictureWindow> picture = form->createPictureWindow();
    picture->move(201, 97);
    // (the test's picture window lies at the bottom of the form's children)
    const HWND pictureWindow = ::GetWindow(::GetWindow(window, GW_CHILD), GW_HWNDLAST);
    ASSERT_NE(pictureWindow, nullptr);
    const RECT before = rectIn(window, pictureWindow);
    ASSERT_EQ(before.left, 201);
    ASSERT_EQ(before.top, 97);
    RECT frame;
    ::GetWindowRect(window, &frame);
    const int dpi = form->dotsPerInch();
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(2 * dpi, 2 * dpi), reinterpret_cast<LPARAM>(&frame));
    const RECT after = rectIn(window, pictureWindow);
    EXPECT_TRUE(::EqualRect(&before, &after));
}

// What `window` paints in its client area (WM_PRINTCLIENT with `flags`),
// `width` x `height`, over a ground of `ground` (PatBlt's WHITENESS or
// BLACKNESS), top row first, each pixel as 0x00RRGGBB; nothing when there is
// no bitmap to paint into.
std::optional<std::vector<std::uint32_t>> printedClient(HWND window, int width, int height, LPARAM flags,
                                                        DWORD ground) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC screen = ::GetDC(nullptr);
    const HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::optional<std::vector<std::uint32_t>> printed;
    if (dc && bitmap && bits) {
        const HGDIOBJ before = ::SelectObject(dc, bitmap);
        ::PatBlt(dc, 0, 0, width, height, ground);
        ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
        ::GdiFlush();
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        printed.emplace(pixels, pixels + static_cast<std::size_t>(width) * height);
        ::SelectObject(dc, before);
    }
    if (bitmap) ::DeleteObject(bitmap);
    if (dc) ::DeleteDC(dc);
    return printed;
}

// The pixels near black (the caption's, a mark's, an edge's) that `control`
// paints in its client area, less a band of `edge` pixels all round.
long darkPixels(HWND control, int edge) {
    RECT client;
    ::GetClientRect(control, &client);
    const int width = client.right;
    const int height = client.bottom;
    const auto pixels = printedClient(control, width, height, PRF_CLIENT | PRF_ERASEBKGND, WHITENESS);
    if (!pixels) {
        ADD_FAILURE() << "no bitmap to paint into";
        return -1;
    }
    long dark = 0;
    for (int y = edge; y < height - edge; ++y) {
        for (int x = edge; x < width - edge; ++x) {
            const std::uint32_t p = (*pixels)[static_cast<std::size_t>(y) * width + x];
            if ((p & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && ((p >> 16) & 0xFF) < 100) ++dark;
        }
    }
    return dark;
}

// The configuration dialog itself on the system's controls, at the
// system's density.
struct DialogDensityOfTheDialog : ::testing::Test {
    void SetUp() override {
        host.platform = &platform;
        std::unique_ptr<DialogForm> form = win32::createDialogForm(host);
        ASSERT_NE(form, nullptr) << "no window could be made";
        window = static_cast<win32::NativeDialogForm&>(*form).window();
        Shapes5Setup setup;
        setup.data = data;
        setup.errors = &errors;
        dialog = std::make_unique<shapes5>(platform, random, std::move(form), setup);
        dialog->activate();
    }

    testing::TempDir dir;
    HeadlessPlatform platform;
    SeededRandom random{11};
    DataFolder data{dir.path() / "data"};
    std::ostringstream errors;
    testing::TestDialogHost host;
    HWND window = nullptr;
    std::unique_ptr<shapes5> dialog;
};

// The form's drawing area as the window paints it, top row first, each
// pixel as the surface packs its colour.
std::vector<Colour> paintedArea(HWND form, int width, int height) {
    std::vector<Colour> shown;
    if (const auto pixels = printedClient(form, width, height, PRF_CLIENT, BLACKNESS)) {
        for (const std::uint32_t p : *pixels) shown.push_back(packColour((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
    return shown;
}

// With the palette editor's swatch page shown, the window comes to a
// monitor of twice the density and takes a window twice as large: the
// page is drawn again at the new density over the whole new area (the
// selection's outline at its place there), and the window shows it, with
// no strip of the old size.
TEST_F(DialogDensityOfTheDialog, AMoveToTwiceTheDensityDrawsTheEditorsPageThereOverTheWholeArea) {
    dialog->editcolors_Click();
    ASSERT_EQ(dialog->colormode4, 1);
    DialogForm& form = dialog->form();
    const int dpi = form.dotsPerInch();
    const int oldWidth = form.width();
    const int oldHeight = form.height();
    RECT frame;
    ::GetWindowRect(window, &frame);
    const RECT twice{frame.left, frame.top, frame.left + 2 * (frame.right - frame.left),
                     frame.top + 2 * (frame.bottom - frame.top)};
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(2 * dpi, 2 * dpi), reinterpret_cast<LPARAM>(&twice));
    ASSERT_EQ(form.dotsPerInch(), 2 * dpi);
    const int width = form.width();
    const int height = form.height();
    ASSERT_GT(width, oldWidth);
    ASSERT_GT(height, oldHeight);

    // The page as the editor draws it at the new density on a page of the
    // new size: white, the first slot's swatch selected.
    const Surface& drawn = dialog->formSurface();
    ASSERT_EQ(drawn.width(), width);
    ASSERT_EQ(drawn.height(), height);
    Surface page(width, height, consoleColour(15));
    PaletteState state;
    state.palcolors = dialog->palcolors;
    state.numcolors = static_cast<int>(dialog->numcolors);
    state.numsquare = static_cast<int>(dialog->numsquare);
    drawSwatches(page, state, consoleColour(0), 2 * dpi);
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) differing += drawn.pixelAt(x, y) != page.pixelAt(x, y);
    EXPECT_EQ(differing, 0);
    const std::vector<SwatchCell> cells = swatchCells(state.numcolors, width, height, 2 * dpi);
    ASSERT_FALSE(cells.empty());
    const PixelBox outline = cells.front().outline;
    const PixelBox before = swatchCells(state.numcolors, oldWidth, oldHeight, dpi).front().outline;
    ASSERT_NE(outline, before);
    EXPECT_EQ(drawn.pixelAt(outline.left, outline.top), consoleColour(12));

    // What the window paints: the surface, the selection at its new place,
    // and the page's white to the last row and column.
    const std::vector<Colour> shown = paintedArea(window, width, height);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(width) * height);
    const auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y) * width + x]; };
    EXPECT_EQ(at(outline.left, outline.top), consoleColour(12));
    EXPECT_EQ(at(outline.right, outline.bottom), consoleColour(12));
    for (const auto& [x, y] : {std::pair{width - 1, height - 1}, {oldWidth + 1, 2}, {2, oldHeight + 1}})
        EXPECT_EQ(at(x, y), consoleColour(15)) << x << ", " << y;

    // Back to the first density in a window of the same size (two monitors
    // of one resolution at different scales): drawn again at that density.
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&twice));
    ASSERT_EQ(form.dotsPerInch(), dpi);
    ASSERT_EQ(form.width(), width);
    ASSERT_EQ(form.height(), height);
    Surface samePage(width, height, consoleColour(15));
    drawSwatches(samePage, state, consoleColour(0), dpi);
    differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) differing += drawn.pixelAt(x, y) != samePage.pixelAt(x, y);
    EXPECT_EQ(differing, 0);
}

// Every caption of a button, check box or option button is drawn whole, as
// the control itself lays it out: it shows just what the same control shows
// when it is four times as high (the lines the control breaks its caption
// into depend on its width alone), none of it on a push button's edges.
// On the main page and on the palette editor's.
TEST_F(DialogDensityOfTheDialog, EveryButtonShowsItsWholeCaption) {
    const auto expectWholeCaptions = [this](const char* page) {
        // The keyboard on the form: no control draws its focus frame.
        ::SetFocus(window);
        int checked = 0;
        for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            wchar_t className[16] = {};
            ::GetClassNameW(child, className, 16);
            if (::lstrcmpiW(className, L"BUTTON") != 0 || !::IsWindowVisible(child)) continue;
            wchar_t caption[128] = {};
            ::GetWindowTextW(child, caption, 128);
            const LONG_PTR type = ::GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK;
            // A push button's edges: two pixels each side.
            const int edge = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? 2 : 0;
            RECT place;
            ::GetClientRect(child, &place);
            const long shown = darkPixels(child, edge);
            constexpr UINT kResize = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
            ::SetWindowPos(child, nullptr, 0, 0, place.right, 4 * place.bottom, kResize);
            const long whole = darkPixels(child, edge);
            ::SetWindowPos(child, nullptr, 0, 0, place.right, place.bottom, kResize);
            SCOPED_TRACE(std::string(page) + ": " + win32::utf8FromWide(caption));
            EXPECT_GT(whole, 0) << "nothing drawn";
            EXPECT_EQ(shown, whole) << "cut in its " << place.right << " x " << place.bottom << " pixels";
            ++checked;
        }
        EXPECT_GT(checked, 0) << page << ": no button shown";
    };
    expectWholeCaptions("the main page");
    dialog->editcolors_Click();
    expectWholeCaptions("the palette editor");
}

}  // namespace
}  // namespace plorvane
