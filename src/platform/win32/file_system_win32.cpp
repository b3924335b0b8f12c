// The file services on Windows, with kernel32 alone: CreateFileW, ReadFile,
// WriteFile, FlushFileBuffers, MoveFileExW and LockFileEx. Paths go to the
// wide-character calls as they stand, so any name the file system allows works.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/file_system.h"
#include "platform/utf8_text.h"

namespace plorvane {

namespace {

// The system's one-line text for an error code, with its number.
std::string systemErrorText(DWORD code) {
    char buffer[512] = {};
    const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                     0, buffer, sizeof buffer, nullptr);
    std::string text(buffer, n);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty()) text = "system error";
    return text + " (" + std::to_string(code) + ")";
}

std::string lastErrorText(const char* what) { return std::string(what) + ": " + systemErrorText(::GetLastError()); }

// A file on a disk (not a folder, a pipe or a console).
bool isRegularFile(HANDLE file) {
    if (::GetFileType(file) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(file, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool writeAll(HANDLE file, std::string_view content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, content.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    LARGE_INTEGER size{};
    if (!isRegularFile(file) || !::GetFileSizeEx(file, &size)) {
        ::CloseHandle(file);
        return std::nullopt;
    }
    std::string text;
    text.resize(static_cast<std::size_t>(std::min<long long>(size.QuadPart, static_cast<long long>(maxBytes))));
    std::size_t got = 0;
    bool failed = false;
    while (got < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - got, 1u << 30));
        DWORD n = 0;
        if (!::ReadFile(file, text.data() + got, chunk, &n, nullptr)) {
            failed = true;
            break;
        }
        if (n == 0) break;
        got += n;
    }
    ::CloseHandle(file);
    if (failed) return std::nullopt;
    text.resize(got);
    return text;
}

bool makePrivateFolder(const std::filesystem::path& folder, std::string& reason) {
    // The new folder takes the access rules of its parent; under %APPDATA%
    // that is the user alone.
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        reason = systemErrorText(::GetLastError());
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view content, std::string* error) {
    auto fail = [&](std::string reason) {
        if (error) *error = pathText(path) + ": " + std::move(reason);
        return false;
    };
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    // A fresh name in the same folder: "." + the name + a number that no
    // other writer is using (CREATE_NEW fails on a name that exists).
    std::filesystem::path temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    const unsigned long long base = (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32) ^
                                    static_cast<unsigned long long>(::GetTickCount64());
    for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        std::wstring name = L".";
        name += path.filename().wstring();
        name += L"." + std::to_wstring((base + attempt * 7919ull) % 1000000000ull);
        temporary = folder / name;
        file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS &&
            ::GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) return fail(lastErrorText("cannot create a temporary file"));
    if (!writeAll(file, content)) {
        std::string reason = lastErrorText("cannot write");
        ::CloseHandle(file);
        ::DeleteFileW(temporary.c_str());
        return fail(std::move(reason));
    }
    if (!::FlushFileBuffers(file)) {
        std::string reason = lastErrorText("cannot flush");
        ::CloseHandle(file);
        ::DeleteFileW(temporary.c_str());
        return fail(std::move(reason));
    }
    if (!::CloseHandle(file)) {
        std::string reason = lastErrorText("cannot close");
        ::DeleteFileW(temporary.c_str());
        return fail(std::move(reason));
    }
    // Write-through: the call returns once the new name is on the disk.
    if (!::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        std::string reason = lastErrorText("cannot replace the file");
        ::DeleteFileW(temporary.c_str());
        return fail(std::move(reason));
    }
    return true;
}

bool writeFileInPlace(const std::filesystem::path& path, std::string_view content, std::string* error) {
    auto fail = [&](std::string reason) {
        if (error) *error = pathText(path) + ": " + std::move(reason);
        return false;
    };
    // OPEN_ALWAYS, not CREATE_ALWAYS: nothing is emptied before the type is known.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail(lastErrorText("cannot open for writing"));
    if (!isRegularFile(file)) {
        ::CloseHandle(file);
        return fail("not a regular file");
    }
    if (!::SetEndOfFile(file)) {  // the position is 0 after opening
        std::string reason = lastErrorText("cannot empty");
        ::CloseHandle(file);
        return fail(std::move(reason));
    }
    if (!writeAll(file, content)) {
        std::string reason = lastErrorText("cannot write");
        ::CloseHandle(file);
        return fail(std::move(reason));
    }
    if (!::CloseHandle(file)) return fail(lastErrorText("cannot close"));
    return true;
}

void FileLock::release() {
    if (handle_ != kNone) {
        // Closing the handle releases the lock taken through it.
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
        handle_ = kNone;
    }
}

FileLock::Outcome FileLock::tryLock(const std::filesystem::path& path, FileLock& lock) {
    // No security attributes: the handle is not inherited by child processes.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Outcome::Unavailable;
    if (!isRegularFile(file)) {
        ::CloseHandle(file);
        return Outcome::Unavailable;
    }
    OVERLAPPED at{};
    if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        lock = FileLock(reinterpret_cast<std::intptr_t>(file));
        return Outcome::Locked;
    }
    const DWORD code = ::GetLastError();
    ::CloseHandle(file);
    return code == ERROR_LOCK_VIOLATION || code == ERROR_SHARING_VIOLATION ? Outcome::HeldElsewhere
                                                                            : Outcome::Unavailable;
}

}  // namespace plorvane
