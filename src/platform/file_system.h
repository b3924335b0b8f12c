#pragma once
// The few file-system services whose calls differ between POSIX systems and
// Windows: reading a regular file, replacing a file atomically or writing it
// in place, making a private folder and holding an exclusive lock on a file.
// The POSIX versions live in platform/posix/, the Windows ones in
// platform/win32/; exactly one of the two is built.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace plorvane {

// The first `maxBytes` bytes of the regular file at `path`. Nothing when it
// cannot be opened or read, or when it is not a regular file (a folder, a
// FIFO or a device is refused without waiting for a writer).
std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// Replaces `path` with `content` atomically: writes a temporary file in the
// same folder, flushes it to disk and renames it over the old file. On any
// failure the old file, if any, is left whole, the temporary is removed, and
// the result is false with a one-line reason in `error` (when given).
bool writeFileAtomically(const std::filesystem::path& path, std::string_view content,
                         std::string* error = nullptr);

// Writes `content` into the file at `path` itself: opens it (created with
// mode 0600 when missing), empties it and writes. The file stays the same
// file: a symbolic link keeps pointing at it and its mode and owner stay, and
// the folder need not be writable when the file exists. Not atomic: a crash
// in between can leave the file empty or cut short, so it serves only small
// files whose loss costs nothing. Refuses, without waiting and without
// changing anything, a path that is not a regular file (a folder, a FIFO, a
// device). False with a one-line reason in `error` (when given) on failure.
// (On Windows a new file takes the access rules of its folder.)
bool writeFileInPlace(const std::filesystem::path& path, std::string_view content,
                      std::string* error = nullptr);

// Creates the one folder `folder` (its parent must exist), readable by the
// user alone (mode 0700 where files have modes). True when it was made or
// something by that name already exists; false with the system's reason in
// `reason` otherwise.
bool makePrivateFolder(const std::filesystem::path& folder, std::string& reason);

// An exclusive, advisory lock on one open file, held for as long as the
// object (or the process) lives. Move only; a default-made lock holds nothing.
// The file is not inherited by programs this process starts.
class FileLock {
public:
    enum class Outcome {
        Locked,         // the object now holds the lock
        HeldElsewhere,  // another open of the file holds it
        Unavailable,    // the file cannot be created, opened or locked
    };

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
    FileLock& operator=(FileLock&& other) noexcept {
        if (this != &other) {
            release();
            handle_ = std::exchange(other.handle_, kNone);
        }
        return *this;
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Tries once, without waiting, to lock the file at `path` (created when
    // missing, never removed). A path that is not a regular file is
    // Unavailable. On Locked, `lock` holds the lock.
    static Outcome tryLock(const std::filesystem::path& path, FileLock& lock);

    bool held() const { return handle_ != kNone; }
    void release();

private:
    // A file descriptor on POSIX systems, a HANDLE on Windows.
    static constexpr std::intptr_t kNone = -1;
    explicit FileLock(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_ = kNone;
};

}  // namespace plorvane
