// The program's entry on Windows: its command line and its console.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/win32/process_entry.h"

namespace plorvane {

namespace {

std::string utf8FromWide(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return std::string();
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), n, nullptr, nullptr);
    utf8.pop_back();  // the terminating zero
    return utf8;
}

// A standard handle that leads somewhere: a console, a file or a pipe.
bool goesSomewhere(DWORD which) {
    const HANDLE h = ::GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

std::vector<std::string> argumentsFromCommandLine(const wchar_t* commandLine) {
    std::vector<std::string> args;
    // An empty text would make the system split this program's own command line.
    if (!commandLine || !*commandLine) return args;
    int count = 0;
    wchar_t** split = ::CommandLineToArgvW(commandLine, &count);
    if (!split) return args;
    for (int i = 1; i < count; ++i) args.push_back(utf8FromWide(split[i]));  // [0]: the program
    ::LocalFree(split);
    return args;
}

std::vector<std::string> processArguments() { return argumentsFromCommandLine(::GetCommandLineW()); }

void connectToParentConsole() {
    const bool out = goesSomewhere(STD_OUTPUT_HANDLE);
    const bool err = goesSomewhere(STD_ERROR_HANDLE);
    if (out && err) return;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from the desktop: nowhere to write
    if (!out) {
        std::FILE* f = std::freopen("CONOUT$", "w", stdout);
        if (f) std::setvbuf(stdout, nullptr, _IONBF, 0);
    }
    if (!err) {
        std::FILE* f = std::freopen("CONOUT$", "w", stderr);
        if (f) std::setvbuf(stderr, nullptr, _IONBF, 0);
    }
}

}  // namespace plorvane
