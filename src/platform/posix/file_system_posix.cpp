// The file services on POSIX systems (Linux): open(2), flock(2), mkostemp(3).

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file_system.h"

namespace plorvane {

namespace {

// Reads errno at once, so callers build the text before close or unlink can change it.
std::string errnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Writes all of `content`, going on after interrupted and short writes.
// False (with errno set) when a write fails or writes nothing.
bool writeAll(int fd, std::string_view content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of nothing would otherwise loop forever; it is reported as EIO.
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // O_NONBLOCK keeps a FIFO without a writer from holding the open; anything but a regular file
    // is refused right after.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    // At most maxBytes are read: a 10 MB file with a 1 MB limit gives its first 1 MB. Bytes added
    // after fstat are not read.
    text.resize(static_cast<std::size_t>(
        std::min<long long>(static_cast<long long>(st.st_size), static_cast<long long>(maxBytes))));
    std::size_t got = 0;
    bool failed = false;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failed = true;
            break;
        }
        // The file shrank since fstat: what was read is kept and the string cut to it.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (failed) return std::nullopt;
    text.resize(got);
    return text;
}

bool makePrivateFolder(const std::filesystem::path& folder, std::string& reason) {
    // An existing entry at the path is accepted as it stands; mode 0700, narrowed by the umask,
    // applies only to a folder made here.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view content, std::string* error) {
    auto fail = [&](std::string reason) {
        if (error) *error = path.string() + ": " + std::move(reason);
        return false;
    };
    // The temporary file lies in the target's folder, so that the rename stays within one file
    // system and replaces the target in one step.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string name = ".";
    name += path.filename().string();
    // Example: "/a/b.txt" gives the template "/a/.b.txt.XXXXXX", whose six X's mkostemp replaces.
    name += ".XXXXXX";
    std::string tmpl = (folder / name).string();
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return fail(errnoText("cannot create a temporary file"));
    if (!writeAll(fd, content)) {
        // The reason is taken before close and unlink, which may change errno.
        std::string reason = errnoText("cannot write");
        ::close(fd);
        ::unlink(tmpl.c_str());
        return fail(std::move(reason));
    }
    // Flushed before the rename, so that the name never points to data not yet on disk.
    if (::fsync(fd) != 0) {
        std::string reason = errnoText("cannot flush");
        ::close(fd);
        ::unlink(tmpl.c_str());
        return fail(std::move(reason));
    }
    if (::close(fd) != 0) {
        std::string reason = errnoText("cannot close");
        ::unlink(tmpl.c_str());
        return fail(std::move(reason));
    }
    // Readers see either the old content or the new, never a mix; on failure the target is left
    // unchanged.
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        std::string reason = errnoText("cannot replace the file");
        ::unlink(tmpl.c_str());
        return fail(std::move(reason));
    }
    // Make the rename itself durable; a failure here loses nothing.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool writeFileInPlace(const std::filesystem::path& path, std::string_view content, std::string* error) {
    auto fail = [&](std::string reason) {
        if (error) *error = path.string() + ": " + std::move(reason);
        return false;
    };
    // O_NONBLOCK: a FIFO without a reader fails at once instead of waiting
    // for one. No O_TRUNC: nothing is emptied before the type is known.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) return fail(errnoText("cannot open for writing"));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    // Emptied only once the file is known to be regular; a failure after this leaves the file
    // empty or partly written.
    if (::ftruncate(fd, 0) != 0) {
        std::string reason = errnoText("cannot empty");
        ::close(fd);
        return fail(std::move(reason));
    }
    if (!writeAll(fd, content)) {
        std::string reason = errnoText("cannot write");
        ::close(fd);
        return fail(std::move(reason));
    }
    // Nothing is flushed here; the close's own error is the last thing checked.
    if (::close(fd) != 0) return fail(errnoText("cannot close"));
    return true;
}

void FileLock::release() {
    // kNone marks no lock held, so a second release does nothing.
    if (handle_ != kNone) {
        // Closing the only descriptor of this open file releases the lock.
        ::close(static_cast<int>(handle_));
        handle_ = kNone;
    }
}

FileLock::Outcome FileLock::tryLock(const std::filesystem::path& path, FileLock& lock) {
    // O_NONBLOCK: a FIFO or a device at the path must not hold the caller;
    // it is refused just below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    // O_CREAT makes the lock file, mode 0600, when it is not there yet.
    if (fd < 0) return Outcome::Unavailable;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Outcome::Unavailable;
    }
    int result;
    do {
        // LOCK_NB makes the call return at once instead of waiting; it is retried only when a
        // signal interrupted it.
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        // The descriptor now belongs to `lock`, and the lock lasts until its release closes it.
        lock = FileLock(fd);
        return Outcome::Locked;
    }
    const int error = errno;
    ::close(fd);
    // EWOULDBLOCK means another open file holds the lock, even one opened by this same process;
    // any other error counts as Unavailable.
    return error == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Unavailable;
}

}  // namespace plorvane
