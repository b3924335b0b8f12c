#include "startup/render_command.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

#if defined(__unix__)
#include <sys/stat.h>
#endif

#include "drawing/surface.h"
#include "files/data_folder.h"
#include "files/png_file.h"
#include "generator/shape_generator.h"
#include "palettes/palette_file.h"
#include "platform/random.h"
#include "settings/settings_file.h"

namespace plorvane {

namespace {

constexpr int kMaxSide = 16384;
constexpr int kDefaultWidth = 1920;
constexpr int kDefaultHeight = 1080;

enum class ImageFormat { png, bmp };

struct RenderRequest {
    std::filesystem::path file;
    ImageFormat format = ImageFormat::png;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    std::optional<std::uint64_t> seed;
};

int usageError(const std::string& message) {
    std::fprintf(stderr, "plorvane: %s\n", message.c_str());
    return 2;
}

std::optional<int> parseSide(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Parses the arguments; on an error returns the message to print.
std::optional<std::string> parseRequest(const std::vector<std::string>& args, RenderRequest& request) {
    if (args.size() < 2 || args[1].empty() || args[1].rfind("--", 0) == 0) {
        return "--render needs a file name: plorvane --render FILE [--size WxH] [--seed N]";
    }
    // Arguments are UTF-8 on every system (Windows' wide command line too).
    request.file = std::filesystem::path(std::u8string(args[1].begin(), args[1].end()));
    std::string extension = request.file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".png") request.format = ImageFormat::png;
    else if (extension == ".bmp") request.format = ImageFormat::bmp;
    else return "the file name must end in .png or .bmp: " + args[1];

    for (std::size_t i = 2; i < args.size(); i += 2) {
        const std::string& option = args[i];
        if (option != "--size" && option != "--seed") return "unknown option: " + option;
        if (i + 1 >= args.size()) return option + " needs a value";
        const std::string& value = args[i + 1];
        if (option == "--size") {
            const auto x = value.find_first_of("xX");
            const auto w = x == std::string::npos ? std::nullopt : parseSide(std::string_view(value).substr(0, x));
            const auto h = x == std::string::npos ? std::nullopt : parseSide(std::string_view(value).substr(x + 1));
            if (!w || !h) return "--size must be WIDTHxHEIGHT, for example 1920x1080: " + value;
            if (*w < 1 || *h < 1 || *w > kMaxSide || *h > kMaxSide) {
                return "--size must be from 1x1 to 16384x16384: " + value;
            }
            request.width = *w;
            request.height = *h;
        } else {
            std::uint64_t seed = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
            if (ec != std::errc() || end != value.data() + value.size() || value.empty()) {
                return "--seed must be a whole number from 0 to 18446744073709551615: " + value;
            }
            request.seed = seed;
        }
    }
    return std::nullopt;
}

// The display form's side of the generator when nothing is on a screen.
class RenderHost final : public DetachedGeneratorHost {
public:
    explicit RenderHost(std::filesystem::path folder, bool listFiles)
        : folder_(std::move(folder)) {
        // The display points its palette file list at the folder when the
        // settings ask for random palettes; the list shows the folder as it
        // was then. A missing folder lists nothing.
        if (listFiles) entries_ = listPaletteFiles(folder_);
    }
    std::vector<std::string> paletteFileEntries() override { return entries_; }
    std::filesystem::path paletteFolder() override { return folder_; }

private:
    std::filesystem::path folder_;
    std::vector<std::string> entries_;
};

// The file is written through a private temporary; give it the permissions
// a newly created file gets.
void giveUsualPermissions(const std::filesystem::path& file) {
#if defined(__unix__)
    const mode_t mask = ::umask(0);
    ::umask(mask);
    std::error_code ec;
    std::filesystem::permissions(file, static_cast<std::filesystem::perms>(0666 & ~mask), ec);
#else
    (void)file;
#endif
}

std::uint64_t timeOfDaySeed() {
    return static_cast<std::uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

RenderedPicture renderFirstPicture(const DisplaySettings& settings, int width, int height, RandomSource& random,
                                   const std::filesystem::path& paletteFolder) {
    RenderedPicture result;
    // The display form's drawing area, in its background colour (black).
    Surface form(width, height, kBlack);
    PictureBox picture;
    RenderHost host(paletteFolder, settings.fields.upalette == 1);
    ShapeGenerator generator(form, picture, host, random);
    GeneratorState& st = generator.state();
    applyDisplaySettings(settings, st);

    // The display draws a picture only in these two modes; with any other
    // mode it would show nothing, and a blank file would look like a success.
    if (st.mpattern != 0 && st.mpattern != 1) {
        char mode[32];
        std::snprintf(mode, sizeof mode, "%g", st.mpattern);
        result.status = 2;
        result.error = std::string("pattern mode ") + mode + " draws nothing (0 is a single shape, 1 a pattern)";
        return result;
    }

    if (st.mpattern == 0) generator.makeshape();
    if (st.mpattern == 1) generator.makeshape2();
    if (host.runEnded) {
        result.status = 1;
        result.error = "the picture could not be captured";
        return result;
    }

    // An animated single shape is seen as the sprite `Picture1` at its start,
    // centred on the screen.
    if (st.mpattern == 0 && st.smode2 == 0 && picture.hasPicture) {
        const double left = std::floor(width / 2.0) - st.swidth / 2.0;
        const double top = std::floor(height / 2.0) - st.swidth / 2.0;
        copyRect(picture.image, 0, 0, picture.image.width(), picture.image.height(), form,
                 toPixel(left), toPixel(top));
    }
    result.picture = std::move(form);
    return result;
}

int renderCommand(const std::vector<std::string>& args) {
    RenderRequest request;
    if (const auto error = parseRequest(args, request)) return usageError(*error);

    SeededRandom random(request.seed.value_or(timeOfDaySeed()));
    const DataFolder folder = DataFolder::fromEnvironment();
    const DisplaySettings settings = readDisplaySettings(folder.settingsFile(), random);
    const RenderedPicture rendered =
        renderFirstPicture(settings, request.width, request.height, random, folder.paletteFolder());
    if (!rendered.picture) {
        if (rendered.status == 2) return usageError(folder.settingsFile().string() + ": " + rendered.error);
        std::fprintf(stderr, "plorvane: %s\n", rendered.error.c_str());
        return rendered.status;
    }
    const Surface& form = *rendered.picture;

    std::string error;
    const bool written = request.format == ImageFormat::png
        ? savePng(form, request.file, &error)
        : saveBmp(form, request.file);
    if (!written) {
        // The PNG writer's reason names the file already.
        if (error.empty()) error = args[1] + ": cannot be written";
        return usageError(error);
    }
    giveUsualPermissions(request.file);
    return 0;
}

}  // namespace plorvane
