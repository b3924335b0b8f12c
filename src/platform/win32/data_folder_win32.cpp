// Where the data folder is on Windows: %PLORVANE_HOME%, else the user's
// roaming application data folder.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "files/data_folder.h"

namespace plorvane {

const char* const DataFolder::kNoFolderReason = "no data folder: APPDATA is not an absolute path";

namespace {

// Environment values are UTF-8 inside the program; a path made from one must
// not go through the ANSI code page.
std::filesystem::path pathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::optional<std::string> utf8FromWide(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    std::vector<char> buffer(static_cast<std::size_t>(n));
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer.data(), n, nullptr, nullptr);
    return std::string(buffer.data());
}

}  // namespace

DataFolderSources DataFolderSources::system() {
    DataFolderSources s;
    s.variable = [](const char* name) -> std::optional<std::string> {
        std::wstring wide(name, name + std::char_traits<char>::length(name));  // names are ASCII
        const wchar_t* v = ::_wgetenv(wide.c_str());
        if (!v) return std::nullopt;
        return utf8FromWide(v);
    };
    return s;
}

DataFolder DataFolder::fromEnvironment(const DataFolderSources& sources) {
    if (const auto own = sources.variable("PLORVANE_HOME"); own && !own->empty())
        return DataFolder(pathFromUtf8(*own));
    if (const auto appData = sources.variable("APPDATA"); appData && !appData->empty()) {
        const std::filesystem::path folder = pathFromUtf8(*appData);
        // A relative folder would follow wherever the program is started.
        if (folder.is_absolute()) return DataFolder(folder / "Plorvane");
    }
    return DataFolder(std::filesystem::path());
}

}  // namespace plorvane
