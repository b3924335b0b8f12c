// Where the data folder is looked up on Windows: the environment, its values
// in UTF-8.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "platform/data_folder_sources.h"

namespace plorvane {

namespace {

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

}  // namespace plorvane
