#pragma once
// Limits the size of files this process may write while it lives, so that a
// write fails even for root (who ignores permission bits). POSIX systems
// only: Windows has no such limit, and tests that need one skip there.

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace plorvane::testing {

#ifdef _WIN32
#define PLORVANE_SKIP_WITHOUT_FILE_SIZE_LIMIT() GTEST_SKIP() << "Windows has no limit on the size of written files"
// Never in effect: a test that needs the limit skips before it makes one.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long) {}
};
#else
#define PLORVANE_SKIP_WITHOUT_FILE_SIZE_LIMIT() static_cast<void>(0)

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};
#endif

}  // namespace plorvane::testing
