#pragma once
// Runs a piece of a test in a child process made by fork, with a time limit,
// for what could hang (a blocking open) or needs a process of its own (other
// user ids). The child reports in a few words of text and its exit status.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace plorvane::testing {

struct ChildResult {
    bool finished = false;  // false: still running at the limit, then killed
    int exitStatus = -1;    // the child's exit status when it finished normally
    std::string report;     // what the child wrote to its report
};

// Runs `body` in a child and waits at most `limit` for it to end. The child
// ends with the status `body` returns; what `body` appends to its argument
// comes back as the report.
inline ChildResult runInChild(std::chrono::milliseconds limit, const std::function<int(std::string&)>& body) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
    const pid_t pid = ::fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        const int status = body(report);
        std::size_t done = 0;
        while (done < report.size()) {
            const ssize_t n = ::write(fds[1], report.data() + done, report.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(status);
    }
    ::close(fds[1]);
    ChildResult result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The report ends when the child closes its end, that is when it ends.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[256];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0) {
            result.report.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) {
            result.finished = true;
            break;
        }
    }
    ::close(fds[0]);
    if (!result.finished) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (result.finished) {
        if (WIFEXITED(status))
            result.exitStatus = WEXITSTATUS(status);
        else
            result.finished = false;
    }
    return result;
}

}  // namespace plorvane::testing
