#pragma once
// The run-state marker "Plorvane.tempfile" in the data folder, and the claim
// that a display run holds for its whole life.
//
// The marker is one line, "0" or "987" followed by CR LF: "987" while a
// display runs, "0" otherwise. Other programs may read it, so it keeps that
// form. On its own it cannot keep two displays apart (a check followed by a
// write is no claim) and a display that is killed leaves "987" behind. So a
// display also holds an advisory lock (flock) on DataFolder::lockFile() for as
// long as it runs; the lock goes away with the process however it ends, and
// the lock, not the marker, decides whether a display is running.

#include <optional>
#include <string>

#include "platform/data_folder.h"

namespace plorvane {

enum class RunMarker : int {
    NoDisplay = 0,
    DisplayRunning = 987,
};

// Replaces the marker with "0" or "987" and CR LF, atomically. Creates the
// data folder when it is missing. False, with a reason in `error` when given,
// when the file cannot be written; the old marker is then left as it was.
bool writeRunMarker(const DataFolder& data, RunMarker value, std::string* error = nullptr);

// Whether the marker says a display runs: its first value is the number 987.
// No file, a file that cannot be read, an empty file or any other value: false.
bool runMarkerSaysRunning(const DataFolder& data);

struct ClaimAttempt;
ClaimAttempt claimDisplay(const DataFolder& data);

// The lock of a running display. Holding the object holds the lock; it is
// released when the object is destroyed (or the process ends). Move only.
// The descriptor is close-on-exec, so programs started by the display do not
// inherit the claim (a child made by fork alone shares it). A default-made
// claim holds nothing.
class DisplayClaim {
public:
    DisplayClaim() = default;
    ~DisplayClaim();
    DisplayClaim(DisplayClaim&& other) noexcept;
    DisplayClaim& operator=(DisplayClaim&& other) noexcept;
    DisplayClaim(const DisplayClaim&) = delete;
    DisplayClaim& operator=(const DisplayClaim&) = delete;

    // Whether this object holds the lock (false when the lock file could not
    // be used and the start went by the marker alone).
    bool holdsLock() const { return fd_ >= 0; }
    // Releases the lock now.
    void release();

private:
    friend ClaimAttempt claimDisplay(const DataFolder& data);
    explicit DisplayClaim(int fd) : fd_(fd) {}
    int fd_ = -1;
};

enum class ClaimOutcome {
    Claimed,        // this object now holds the lock
    HeldElsewhere,  // another open of the lock file (another display) holds it
    Unavailable,    // the lock file cannot be created or locked
};

struct ClaimAttempt {
    ClaimOutcome outcome = ClaimOutcome::Unavailable;
    DisplayClaim claim;  // holds the lock when the outcome is Claimed
};

// Tries once, without waiting, to take the display lock (LOCK_EX | LOCK_NB on
// DataFolder::lockFile(), created when missing along with the data folder).
// The lock file is never removed: removing it would let two processes lock
// two different files.
ClaimAttempt claimDisplay(const DataFolder& data);

// The start of show mode; the caller keeps the result for the whole display run.
//   - Another process holds the display lock: nullopt. The caller ends at
//     once and writes nothing; the marker is left as it is.
//   - This call takes the lock: the display starts. A "987" in the marker can
//     only be left by a display that died, so it does not block. The marker
//     is set to "987" (a failed write is skipped).
//   - The lock file cannot be used (for example the data folder cannot be
//     written): the marker alone decides. "987" gives nullopt; anything else
//     starts the display, writes "987" (skipped on failure) and returns a
//     claim that holds nothing.
// Every end of the display run writes "0" (writeRunMarker) before the process
// ends; the lock is released by the end of the process or of the claim.
std::optional<DisplayClaim> startShowMode(const DataFolder& data);

}  // namespace plorvane
