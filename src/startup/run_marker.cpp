#include "startup/run_marker.h"

#include <utility>

#include "files/text_file.h"
#include "platform/file_system.h"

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

ClaimAttempt claimDisplay(const DataFolder& data) {
    data.ensureExists();  // a failure shows up in the lock below
    FileLock lock;
    switch (FileLock::tryLock(data.lockFile(), lock)) {
        case FileLock::Outcome::Locked:
            return {ClaimOutcome::Claimed, DisplayClaim(std::move(lock))};
        case FileLock::Outcome::HeldElsewhere:
            return {ClaimOutcome::HeldElsewhere, DisplayClaim()};
        case FileLock::Outcome::Unavailable:
            break;
    }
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
