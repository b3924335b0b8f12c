// A stand-in for the display-properties window, for the end-to-end test of
// the preview under Wine: makes a window, starts the screensaver with
// "/p <window>" in it, and destroys the window when asked.
//   plorvane_preview_host.exe SAVER FOLDER
// Writes FOLDER\ready once the saver's window shows inside ours, destroys
// ours once FOLDER\destroy exists, then waits for the saver to end and
// gives its exit status: 2 when it never showed, 3 when it did not end,
// 4 when it ended before its window went.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr int kLeft = 100;
constexpr int kTop = 100;
constexpr int kWidth = 240;
constexpr int kHeight = 180;

bool fileExists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Lets our window's messages run until `done` holds or `ms` pass.
template <typename Done>
bool pumpUntil(Done done, DWORD ms) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    while (!done()) {
        if (::GetTickCount64() > end) return false;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: plorvane_preview_host SAVER FOLDER\n");
        return 64;
    }
    const std::wstring saver = argv[1];
    const std::wstring folder = argv[2];

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = L"PlorvanePreviewHost";
    ::RegisterClassExW(&wc);
    // A frameless window: its client area is where the test looks.
    HWND host = ::CreateWindowExW(0, wc.lpszClassName, L"preview host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, kLeft, kTop, kWidth,
                                  kHeight, nullptr, nullptr, wc.hInstance, nullptr);
    if (!host) return 10;

    std::wstring command = L"\"" + saver + L"\" /p " + std::to_wstring(reinterpret_cast<std::uintptr_t>(host));
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 11;
    ::CloseHandle(pi.hThread);

    // The saver's window shows inside ours and covers its client area.
    auto childCovers = [host] {
        const HWND child = ::GetWindow(host, GW_CHILD);
        RECT r;
        return child && ::IsWindowVisible(child) && ::GetClientRect(child, &r) && r.right - r.left == kWidth &&
               r.bottom - r.top == kHeight;
    };
    int result = 0;
    if (!pumpUntil(childCovers, 60000)) {
        result = 2;
    } else {
        HANDLE ready = ::CreateFileW((folder + L"\\ready").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (ready != INVALID_HANDLE_VALUE) ::CloseHandle(ready);
        pumpUntil([&] { return fileExists(folder + L"\\destroy"); }, 60000);
        // The preview runs for as long as its window is there.
        if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) result = 4;
    }
    ::DestroyWindow(host);
    // The saver ends with our window; its own messages still need ours.
    if (!pumpUntil([&] { return ::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 30000)) {
        ::TerminateProcess(pi.hProcess, 99);
        if (result == 0) result = 3;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hProcess);
    return result != 0 ? result : static_cast<int>(code);
}
