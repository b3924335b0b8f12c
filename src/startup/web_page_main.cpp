// The web page's program: the page's script calls these functions with the
// settings of its address (a query, "shapes=pattern&size=200"). It draws
// the opening picture on the page's canvas, the same as `plorvane --render`
// for the same settings, size and seed, and runs show mode on the web
// display backend: the display form over the whole window until a key, a
// button or the third pointer move ends it.

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "display/generator_picture_maker.h"
#include "display/main_form.h"
#include "platform/random.h"
#include "platform/web/web_platform.h"
#include "startup/render_command.h"
#include "startup/web_page_options.h"

namespace plorvane {
namespace {

std::uint64_t seedOf(const WebPageSettings& page) {
    if (page.seed) return *page.seed;
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// One run of show mode: the platform, the random source and the form.
struct ShowRun {
    explicit ShowRun(WebSpriteDrawing drawing, std::uint64_t seed) : platform(drawing), random(seed) {}
    WebPlatform platform;
    SeededRandom random;
    std::unique_ptr<MainForm4> form;
};

std::unique_ptr<ShowRun> show;
std::string answer;

}  // namespace
}  // namespace plorvane

using namespace plorvane;

// The page's script calls these (the build exports them by name).
extern "C" {

// The names and values of the query that were left out, one a line; empty
// when every setting was read.
const char* plorvane_settings_errors(const char* query) {
    answer = joinLines(readWebPageQuery(query).errors);
    return answer.c_str();
}

// Draws the display's first picture for the query's settings on the canvas
// `canvasId` at `width` x `height`. Empty, or why nothing was drawn.
const char* plorvane_draw_picture(const char* query, const char* canvasId, int width, int height) {
    const WebPageRead read = readWebPageQuery(query);
    SeededRandom random(seedOf(read.settings));
    const DisplaySettings settings = webPageDisplaySettings(read.settings, random);
    RenderedPicture rendered = renderFirstPicture(settings, std::max(width, 1), std::max(height, 1), random, {});
    answer = rendered.picture ? "" : rendered.error;
    if (rendered.picture) showSurfaceOnCanvas(canvasId, std::move(*rendered.picture));
    return answer.c_str();
}

// Starts show mode over the whole window with the query's settings (the
// page has gone full screen, when it could). `drawSprite` 1 draws the
// drifting shape onto the form's canvas instead of moving a canvas of its
// own. When the run ends, the page's Module.onShowEnded(status) is called.
// Empty, or why it did not start.
const char* plorvane_start_show(const char* query, int drawSprite) {
    if (show) {
        answer = "show mode runs already";
        return answer.c_str();
    }
    const WebPageRead read = readWebPageQuery(query);
    show = std::make_unique<ShowRun>(drawSprite ? WebSpriteDrawing::Draw : WebSpriteDrawing::Element,
                                     seedOf(read.settings));
    MainFormSetup setup;
    setup.runMode = RunMode::Show;
    setup.readSettings = [page = read.settings, &random = show->random] { return webPageDisplaySettings(page, random); };
    setup.makeGenerator = makeShapeGenerator;
    setup.report = [](const std::string& line) { reportOnPage(line); };
    show->platform.setQuitHandler([](int status) {
        show.reset();
        tellPageShowEnded(status);
    });
    show->form = std::make_unique<MainForm4>(show->platform, show->random, std::move(setup));
    if (!show->form->load()) {
        show.reset();
        answer = "the page could not make its canvas";
        return answer.c_str();
    }
    answer.clear();
    return answer.c_str();
}

// The page ends the run as a window system's close does (it left full
// screen).
void plorvane_end_show() {
    if (show) show->platform.requestClose();
}

// What the scheduler asked the browser for since the run began, as JSON:
// {"running":..,"framesRequested":..,"timeoutsSet":..,"frameTimes":[...]}.
const char* plorvane_show_stats() {
    answer = "{\"running\":";
    answer += show ? "true" : "false";
    if (show) {
        const WebScheduler& s = show->platform.webScheduler();
        answer += ",\"framesRequested\":" + std::to_string(s.framesRequested());
        answer += ",\"timeoutsSet\":" + std::to_string(s.timeoutsSet());
        answer += ",\"spriteLeft\":" + std::to_string(show->form->sprite().abb);
        answer += ",\"spriteTop\":" + std::to_string(show->form->sprite().dbb);
        answer += ",\"frameTimes\":[";
        bool first = true;
        for (double t : s.frameTimes()) {
            answer += (first ? "" : ",") + std::to_string(t);
            first = false;
        }
        answer += "]";
    }
    answer += "}";
    return answer.c_str();
}

}  // extern "C"

int main() { return 0; }
