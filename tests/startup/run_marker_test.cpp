#include "startup/run_marker.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include "support/child_process.h"
#endif
#include "support/temp_dir.h"

namespace plorvane {
namespace {

using plorvane::testing::readFile;
using plorvane::testing::TempDir;
using plorvane::testing::writeFile;
namespace fs = std::filesystem;

#ifndef _WIN32
// Processes made by fork() that race for the claim.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void closeRead() {
        if (read >= 0) ::close(read);
        read = -1;
    }
    void closeWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
};

void waitForEndOfPipe(int fd) {
    char c;
    while (::read(fd, &c, 1) > 0 || errno == EINTR) {
    }
}

// Separate processes that each make a show-mode start. Every child waits at a
// barrier until go() is called, so the starts happen at the same moment; it
// then reports what the start gave ('L' holds the lock, 'M' started by the
// marker alone, 'E' ends at once) and keeps its claim until release().
class ShowStarts {
public:
    ShowStarts(const DataFolder& data, int count) : reports_(static_cast<std::size_t>(count)) {
        for (std::size_t i = 0; i < reports_.size(); ++i) {
            const pid_t pid = ::fork();
            if (pid < 0) std::abort();
            if (pid == 0) runChild(data, i);
            pids_.push_back(pid);
        }
        for (Pipe& report : reports_) report.closeWrite();
    }
    ~ShowStarts() { release(); }

    void go() { go_.closeWrite(); }

    // One report of every child, in order; '?' when a child says nothing
    // within ten seconds.
    std::string results() {
        std::string out;
        for (Pipe& report : reports_) {
            pollfd p{report.read, POLLIN, 0};
            char c = '?';
            if (::poll(&p, 1, 10000) == 1 && ::read(report.read, &c, 1) != 1) c = '?';
            out += c;
        }
        return out;
    }

    void kill(std::size_t i) {
        ::kill(pids_[i], SIGKILL);
        reap(i);
    }

    void release() {
        go_.closeWrite();
        hold_.closeWrite();
        for (std::size_t i = 0; i < pids_.size(); ++i) reap(i);
    }

private:
    [[noreturn]] void runChild(const DataFolder& data, std::size_t index) {
        go_.closeWrite();
        hold_.closeWrite();
        for (std::size_t i = 0; i < reports_.size(); ++i) {
            reports_[i].closeRead();
            if (i != index) reports_[i].closeWrite();
        }
        waitForEndOfPipe(go_.read);
        const std::optional<DisplayClaim> claim = startShowMode(data);
        const char result = !claim ? 'E' : claim->holdsLock() ? 'L' : 'M';
        if (::write(reports_[index].write, &result, 1) != 1) ::_exit(2);
        waitForEndOfPipe(hold_.read);
        ::_exit(0);
    }

    void reap(std::size_t i) {
        if (pids_[i] > 0) {
            int status = 0;
            ::waitpid(pids_[i], &status, 0);
            pids_[i] = -1;
        }
    }

    Pipe go_;
    Pipe hold_;
    std::vector<Pipe> reports_;
    std::vector<pid_t> pids_;
};
#endif  // !_WIN32

class RunMarkerTest : public ::testing::Test {
protected:
    TempDir dir;
    DataFolder data{dir / "plorvane"};
    std::string marker() const { return readFile(data.markerFile()); }
    void setMarker(std::string_view text) {
        fs::create_directories(data.root());
        writeFile(data.markerFile(), text);
    }
};

TEST_F(RunMarkerTest, WritesEitherValueAndCreatesTheDataFolder) {
    const DataFolder nested(dir / "a" / "b" / "plorvane");
    ASSERT_TRUE(writeRunMarker(nested, RunMarker::DisplayRunning));
    EXPECT_EQ(readFile(nested.markerFile()), "987\r\n");
    ASSERT_TRUE(writeRunMarker(nested, RunMarker::NoDisplay));
    EXPECT_EQ(readFile(nested.markerFile()), "0\r\n");
}

TEST_F(RunMarkerTest, FailedWriteIsReported) {
    writeFile(dir / "file", "x");
    std::string error;
    EXPECT_FALSE(writeRunMarker(DataFolder(dir / "file" / "plorvane"), RunMarker::NoDisplay, &error));
    EXPECT_FALSE(error.empty());
    // The marker's name is taken by a folder: it stays.
    fs::create_directories(data.markerFile());
    EXPECT_FALSE(writeRunMarker(data, RunMarker::DisplayRunning));
    EXPECT_TRUE(fs::is_directory(data.markerFile()));
}

#ifndef _WIN32
// Symbolic links, modes, FIFOs, and switching to another user.
mode_t modeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(RunMarkerTest, WritesIntoTheFileItselfKeepingLinkAndMode) {
    // The marker is a symbolic link to a file of another folder.
    fs::create_directories(data.root());
    fs::create_directories(dir / "elsewhere");
    const fs::path target = dir / "elsewhere" / "flag";
    writeFile(target, "0\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    fs::create_symlink(target, data.markerFile());
    ASSERT_TRUE(writeRunMarker(data, RunMarker::DisplayRunning));
    EXPECT_TRUE(fs::is_symlink(data.markerFile()));
    EXPECT_EQ(readFile(target), "987\r\n");
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_TRUE(runMarkerSaysRunning(data));

    // A plain marker stays the same file with its mode; a longer old content
    // is cut.
    fs::remove(data.markerFile());
    writeFile(data.markerFile(), "987 and more\r\n");
    ASSERT_EQ(::chmod(data.markerFile().c_str(), 0644), 0);
    struct stat before {};
    ASSERT_EQ(::stat(data.markerFile().c_str(), &before), 0);
    ASSERT_TRUE(writeRunMarker(data, RunMarker::NoDisplay));
    struct stat after {};
    ASSERT_EQ(::stat(data.markerFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(modeOf(data.markerFile()), 0644u);
    EXPECT_EQ(marker(), "0\r\n");

    // A new marker is private to its user.
    fs::remove(data.markerFile());
    ASSERT_TRUE(writeRunMarker(data, RunMarker::NoDisplay));
    EXPECT_EQ(modeOf(data.markerFile()), 0600u);
}

// A FIFO at the path of the marker or of the lock: nothing waits for a reader
// or a writer; the lock counts as one that cannot be taken and the marker
// decides.
TEST_F(RunMarkerTest, FifoAtTheMarkerOrLockPathDoesNotHang) {
    fs::create_directories(data.root());
    ASSERT_EQ(::mkfifo(data.lockFile().c_str(), 0600), 0);
    const testing::ChildResult lock = testing::runInChild(std::chrono::seconds(2), [&](std::string& report) {
        report += claimDisplay(data).outcome == ClaimOutcome::Unavailable ? "unavailable" : "other";
        const std::optional<DisplayClaim> first = startShowMode(data);
        report += !first ? " E" : first->holdsLock() ? " L" : " M";
        report += " " + readFile(data.markerFile());
        report += startShowMode(data) ? " second runs" : " second ends";
        return 0;
    });
    EXPECT_TRUE(lock.finished);
    EXPECT_EQ(lock.report, "unavailable M 987\r\n second ends");
    EXPECT_EQ(fs::status(data.lockFile()).type(), fs::file_type::fifo);

    fs::remove(data.markerFile());
    ASSERT_EQ(::mkfifo(data.markerFile().c_str(), 0600), 0);
    const testing::ChildResult marker = testing::runInChild(std::chrono::seconds(2), [&](std::string& report) {
        std::string error;
        report += writeRunMarker(data, RunMarker::DisplayRunning, &error) ? "written" : "refused";
        report += error.empty() ? " silently" : " with a reason";
        report += runMarkerSaysRunning(data) ? " running" : " not running";
        report += startShowMode(data) ? " starts" : " ends";
        return 0;
    });
    EXPECT_TRUE(marker.finished);
    EXPECT_EQ(marker.report, "refused with a reason not running starts");
    EXPECT_EQ(fs::status(data.markerFile()).type(), fs::file_type::fifo);
}

// A data folder that cannot be written, holding a marker that can: no lock
// file can be made, so the marker alone keeps a second display out, and a
// start in another mode can still clear it. Root writes into any folder,
// so as root the child runs as the user "nobody".
TEST_F(RunMarkerTest, ReadOnlyFolderWithAWritableMarker) {
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNoGroup = 65534;
    const bool root = ::geteuid() == 0;
    fs::create_directories(data.root());
    writeFile(data.markerFile(), "0\r\n");
    ASSERT_EQ(::chmod(data.markerFile().c_str(), 0600), 0);
    if (root) {
        ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
        ASSERT_EQ(::chown(data.root().c_str(), kNobody, kNoGroup), 0);
        ASSERT_EQ(::chown(data.markerFile().c_str(), kNobody, kNoGroup), 0);
    }
    ASSERT_EQ(::chmod(data.root().c_str(), 0500), 0);

    const testing::ChildResult run = testing::runInChild(std::chrono::seconds(10), [&](std::string& report) {
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0)) {
            report = "skip: cannot become nobody";
            return 0;
        }
        const int probe = ::open((data.root() / "probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (probe >= 0) {
            report = "skip: the folder is writable all the same";
            return 0;
        }
        // "/P": clears the marker.
        report += writeRunMarker(data, RunMarker::NoDisplay) ? "P:" + readFile(data.markerFile()) : "P failed";
        // "/S" twice.
        const std::optional<DisplayClaim> first = startShowMode(data);
        report += !first ? " first ends" : first->holdsLock() ? " first locks" : " first runs";
        report += ":" + readFile(data.markerFile());
        report += startShowMode(data) ? " second runs" : " second ends";
        // The display ends.
        report += writeRunMarker(data, RunMarker::NoDisplay) ? " end:" + readFile(data.markerFile()) : " end failed";
        return 0;
    });
    ::chmod(data.root().c_str(), 0700);
    ASSERT_TRUE(run.finished);
    if (run.report.rfind("skip:", 0) == 0) GTEST_SKIP() << run.report;
    EXPECT_EQ(run.report, "P:0\r\n first runs:987\r\n second ends end:0\r\n");
    EXPECT_FALSE(fs::exists(data.lockFile()));
}
#endif  // !_WIN32

TEST_F(RunMarkerTest, StartCheckReadsTheFirstValue) {
    EXPECT_FALSE(runMarkerSaysRunning(data));  // no file
    struct Case {
        std::string text;
        bool running;
    };
    const Case cases[] = {
        {"987\r\n", true},   {"987", true},          {"  987  \r\n", true}, {"987,1\r\n", true},
        {"987.0\r\n", true}, {"", false},            {"\r\n", false},       {"0\r\n", false},
        {"986\r\n", false},  {"9870\r\n", false},    {"98 7\r\n", false},   {"-987\r\n", false},
        {"x987\r\n", false}, {"1\r\n987\r\n", false}, {std::string("\0\xff", 2), false},
    };
    for (const Case& c : cases) {
        setMarker(c.text);
        EXPECT_EQ(runMarkerSaysRunning(data), c.running) << "[" << c.text << "]";
    }
    fs::remove(data.markerFile());
    fs::create_directory(data.markerFile());
    EXPECT_FALSE(runMarkerSaysRunning(data));  // a folder where the file should be
}

TEST_F(RunMarkerTest, ClaimIsHeldUntilReleased) {
    ClaimAttempt first = claimDisplay(data);
    ASSERT_EQ(first.outcome, ClaimOutcome::Claimed);
    EXPECT_TRUE(first.claim.holdsLock());
    // A second open of the lock file, even in this process, cannot take it.
    EXPECT_EQ(claimDisplay(data).outcome, ClaimOutcome::HeldElsewhere);
    DisplayClaim moved = std::move(first.claim);
    EXPECT_FALSE(first.claim.holdsLock());
    EXPECT_EQ(claimDisplay(data).outcome, ClaimOutcome::HeldElsewhere);
    moved.release();
    EXPECT_FALSE(moved.holdsLock());
    ClaimAttempt again = claimDisplay(data);
    EXPECT_EQ(again.outcome, ClaimOutcome::Claimed);
    EXPECT_TRUE(fs::exists(data.lockFile()));
}

#ifndef _WIN32
// Reads /proc to see what a started program inherits.
TEST_F(RunMarkerTest, ClaimIsNotInheritedAcrossExec) {
    ClaimAttempt attempt = claimDisplay(data);
    ASSERT_EQ(attempt.outcome, ClaimOutcome::Claimed);
    int found = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(entry.path(), ec) != data.lockFile()) continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string key, flags;
        while (info >> key && key != "flags:") {
        }
        info >> flags;
        EXPECT_NE(std::strtol(flags.c_str(), nullptr, 8) & O_CLOEXEC, 0) << flags;
        ++found;
    }
    EXPECT_EQ(found, 1);
}
#endif  // !_WIN32

#ifndef _WIN32
// Separate processes made by fork(), and killed ones.
TEST_F(RunMarkerTest, TwoSimultaneousStartsExactlyOneRuns) {
    for (int round = 0; round < 30; ++round) {
        ShowStarts starts(data, 2);
        starts.go();
        const std::string results = starts.results();
        EXPECT_TRUE(results == "LE" || results == "EL") << "round " << round << ": " << results;
        EXPECT_EQ(marker(), "987\r\n");
        // The winner ends without writing "0", as a killed display would: the
        // next round starts over a stale "987".
    }
}

TEST_F(RunMarkerTest, LiveDisplayBlocksAndItsMarkerStays) {
    ShowStarts display(data, 1);
    display.go();
    ASSERT_EQ(display.results(), "L");
    EXPECT_EQ(marker(), "987\r\n");

    EXPECT_FALSE(startShowMode(data).has_value());
    EXPECT_EQ(marker(), "987\r\n");

    // A start in another mode writes "0" while the display still runs: the
    // lock still keeps a second display out, and nothing is written.
    ASSERT_TRUE(writeRunMarker(data, RunMarker::NoDisplay));
    EXPECT_FALSE(startShowMode(data).has_value());
    EXPECT_EQ(marker(), "0\r\n");

    display.release();
    std::optional<DisplayClaim> next = startShowMode(data);
    ASSERT_TRUE(next.has_value());
    EXPECT_TRUE(next->holdsLock());
    EXPECT_EQ(marker(), "987\r\n");
}

TEST_F(RunMarkerTest, KilledDisplayDoesNotBlock) {
    ShowStarts display(data, 1);
    display.go();
    ASSERT_EQ(display.results(), "L");
    display.kill(0);
    ASSERT_EQ(marker(), "987\r\n");  // left behind by the killed display

    std::optional<DisplayClaim> claim = startShowMode(data);
    ASSERT_TRUE(claim.has_value());
    EXPECT_TRUE(claim->holdsLock());
    EXPECT_EQ(marker(), "987\r\n");
}
#endif  // !_WIN32

TEST_F(RunMarkerTest, FirstStartEverWritesTheMarker) {
    std::optional<DisplayClaim> claim = startShowMode(data);
    ASSERT_TRUE(claim.has_value());
    EXPECT_TRUE(claim->holdsLock());
    EXPECT_EQ(marker(), "987\r\n");
}

TEST_F(RunMarkerTest, WithoutALockFileTheMarkerAloneDecides) {
    // A folder where the lock file should be: no lock can be taken.
    fs::create_directories(data.lockFile());
    ASSERT_EQ(claimDisplay(data).outcome, ClaimOutcome::Unavailable);
    struct Case {
        std::string text;  // empty: no marker file
        bool starts;
    };
    const Case cases[] = {{"", true}, {"0\r\n", true}, {"986\r\n", true}, {"\r\n", true},
                          {"junk\r\n", true}, {"987\r\n", false}};
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove(data.markerFile(), ec);
        if (!c.text.empty()) setMarker(c.text);
        const std::optional<DisplayClaim> claim = startShowMode(data);
        EXPECT_EQ(claim.has_value(), c.starts) << "[" << c.text << "]";
        if (claim) {
            EXPECT_FALSE(claim->holdsLock());
        }
        EXPECT_EQ(marker(), c.starts ? "987\r\n" : c.text) << "[" << c.text << "]";
    }
}

TEST_F(RunMarkerTest, UnusableDataFolderStillStartsTheDisplay) {
    writeFile(dir / "file", "x");
    const DataFolder unusable(dir / "file" / "plorvane");
    const std::optional<DisplayClaim> claim = startShowMode(unusable);
    ASSERT_TRUE(claim.has_value());
    EXPECT_FALSE(claim->holdsLock());
    EXPECT_EQ(readFile(dir / "file"), "x");
}

}  // namespace
}  // namespace plorvane
