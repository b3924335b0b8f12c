#pragma once
// The run-state marker "Plorvane.tempfile" in the data folder, and the claim
// that a display run holds for its whole life.
//
// The marker is one line, "0" or "987" followed by CR LF: "987" while a
// display runs, "0" otherwise. Other programs may read it, so it keeps that
// form. On its own it cannot keep two displays apart (a check followed by a
// write is no claim) and a display that is killed leaves "987" behind. So a
// display also holds an exclusive lock (FileLock: flock, or LockFileEx on
// Windows) on DataFolder::lockFile() for as long as it runs; the lock goes
// away with the process however it ends, and the lock, not the marker,
// decides whether a display is running. Only where no lock can be taken does
// the marker decide, as it did on its own.

#include <optional>
#include <string>
#include <utility>

#include "files/data_folder.h"
#include "platform/file_system.h"

namespace plorvane {

enum class RunMarker : int {
    NoDisplay = 0,
    DisplayRunning = 987,
};

// Writes "0" or "987" and CR LF into the marker file itself (opened, emptied,
// written; created with mode 0600 when missing), so a marker that is a
// symbolic link stays one, its mode stays, and an existing marker can be
// written in a read-only data folder. Creates the data folder when it is
// missing. False, with a reason in `error` when given, when the file cannot
// be written; a path that is not a regular file (a folder, a FIFO) is refused
// without waiting and left as it is.
bool writeRunMarker(const DataFolder& data, RunMarker value, std::string* error = nullptr);

// Whether the marker says a display runs: its first value is the number 987.
// No file, a file that cannot be read, an empty file or any other value: false.
bool runMarkerSaysRunning(const DataFolder& data);

struct ClaimAttempt;
ClaimAttempt claimDisplay(const DataFolder& data);

// The lock of a running display. Holding the object holds the lock; it is
// released when the object is destroyed (or the process ends). Move only.
// The lock file is not inherited (close-on-exec), so programs started by the
// display do not inherit the claim (a child made by fork alone shares it). A
// default-made claim holds nothing.
class DisplayClaim {
public:
    DisplayClaim() = default;

    // Whether this object holds the lock (false when the lock file could not
    // be used and the start went by the marker alone).
    bool holdsLock() const { return lock_.held(); }
    // Releases the lock now.
    void release() { lock_.release(); }

private:
    friend ClaimAttempt claimDisplay(const DataFolder& data);
    explicit DisplayClaim(FileLock lock) : lock_(std::move(lock)) {}
    FileLock lock_;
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

// Tries once, without waiting, to take the display lock (FileLock::tryLock on
// DataFolder::lockFile(), created when missing along with the data folder).
// Unavailable when the lock file cannot be made or opened (a read-only data
// folder), when it is not a regular file (a folder, a FIFO: opened without
// waiting and refused) or when the file system cannot lock it.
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
//     written, or something other than a regular file has its name): the
//     marker alone decides. "987" gives nullopt; anything else starts the
//     display, writes "987" (skipped on failure) and returns a claim that
//     holds nothing. With a read-only folder and a writable marker this still
//     keeps a second display out.
// Every end of the display run writes "0" (writeRunMarker) before the process
// ends; the lock is released by the end of the process or of the claim.
std::optional<DisplayClaim> startShowMode(const DataFolder& data);

}  // namespace plorvane
