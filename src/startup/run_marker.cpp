#include "startup/run_marker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/text_file.h"

namespace plorvane {

bool writeRunMarker(const DataFolder& data, RunMarker value, std::string* error) {
    if (!data.ensureExists(error)) return false;
    const char* text = value == RunMarker::DisplayRunning ? "987\r\n" : "0\r\n";
    // In place, not replaced: a symbolic link and the file's mode survive, and
    // an existing marker can be written in a folder that is read-only. A
    // crash in the middle loses a one-line flag that the next start rewrites.
    return writeFileInPlace(data.markerFile(), text, error);
}

bool runMarkerSaysRunning(const DataFolder& data) {
    std::optional<ValueReader> reader = ValueReader::open(data.markerFile());
    if (!reader) return false;
    double first = 0;
    return reader->read(first) && first == static_cast<double>(RunMarker::DisplayRunning);
}

DisplayClaim::~DisplayClaim() { release(); }

DisplayClaim::DisplayClaim(DisplayClaim&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DisplayClaim& DisplayClaim::operator=(DisplayClaim&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void DisplayClaim::release() {
    if (fd_ >= 0) {
        // Closing the only descriptor of this open file releases the lock.
        ::close(fd_);
        fd_ = -1;
    }
}

ClaimAttempt claimDisplay(const DataFolder& data) {
    data.ensureExists();  // a failure shows up in the open below
    // O_NONBLOCK: a FIFO or a device at the lock's path must not hold the
    // start; it is refused just below.
    const int fd = ::open(data.lockFile().c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) return {ClaimOutcome::Unavailable, DisplayClaim()};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {ClaimOutcome::Unavailable, DisplayClaim()};
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return {ClaimOutcome::Claimed, DisplayClaim(fd)};
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return {ClaimOutcome::HeldElsewhere, DisplayClaim()};
    return {ClaimOutcome::Unavailable, DisplayClaim()};
}

std::optional<DisplayClaim> startShowMode(const DataFolder& data) {
    ClaimAttempt attempt = claimDisplay(data);
    switch (attempt.outcome) {
        case ClaimOutcome::HeldElsewhere:
            return std::nullopt;
        case ClaimOutcome::Claimed:
            break;
        case ClaimOutcome::Unavailable:
            if (runMarkerSaysRunning(data)) return std::nullopt;
            break;
    }
    writeRunMarker(data, RunMarker::DisplayRunning);
    return std::move(attempt.claim);
}

}  // namespace plorvane
