#include "platform/poll_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/task_queue.h"

namespace plorvane {

namespace {

constexpr int kCaughtSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe of the loop that catches the signals; -1 when
// none does. A signal handler can reach nothing else.
volatile sig_atomic_t signalPipe = -1;

extern "C" void onTerminationSignal(int signal) {
    const int saved = errno;
    const int fd = signalPipe;
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        // A full pipe already holds signals enough to end the run.
        [[maybe_unused]] const ssize_t n = ::write(fd, &number, 1);
    }
    errno = saved;
}

// The signals' new disposition, and then those held back while the program
// started (holdTerminationSignals) let through: one that came meanwhile is
// taken now.
void setDisposition(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t caught;
    sigemptyset(&caught);
    for (int s : kCaughtSignals) {
        ::sigaction(s, &action, nullptr);
        sigaddset(&caught, s);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &caught, nullptr);
}

}  // namespace

struct PollLoop::State {
    TaskQueue tasks;
    int fd = -1;
    std::function<void()> prepare;
    std::function<void(bool)> dispatch;
    std::function<void(int)> endRequest;
    int pipeRead = -1;
    int pipeWrite = -1;
    // The other descriptors watched (session bus connections), each with
    // what to call when it can be read.
    std::vector<std::pair<int, std::function<void()>>> also;
    // The child watched: its id, a descriptor that polls readable once it
    // has ended (pidfd), and what to call then.
    int child = -1;
    int childFd = -1;
    std::function<void(int)> childEnded;

    void stopChildWatch() {
        if (childFd >= 0) ::close(childFd);
        childFd = -1;
        child = -1;
        childEnded = nullptr;
    }

    ~State() {
        stopChildWatch();
        if (pipeRead >= 0) {
            if (signalPipe == pipeWrite) {
                setDisposition(SIG_DFL);
                signalPipe = -1;
            }
            ::close(pipeRead);
            ::close(pipeWrite);
        }
    }

    bool openPipe() {
        if (pipeRead >= 0) return true;
        int fds[2];
        if (::pipe(fds) != 0) return false;
        for (int fd : fds) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
        pipeRead = fds[0];
        pipeWrite = fds[1];
        return true;
    }

    // The next signal that came, in order; -1 when there is none left.
    int nextSignal() {
        unsigned char number = 0;
        if (pipeRead < 0 || ::read(pipeRead, &number, 1) != 1) return -1;
        return number;
    }
};

PollLoop::PollLoop() : state_(std::make_unique<State>()) {
    // A write to a server that went away fails (EPIPE), and the backend
    // ends the run as on a lost connection, instead of the process being
    // killed mid-write with the marker left behind.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

PollLoop::~PollLoop() = default;

Micros PollLoop::now() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double PollLoop::secondsSinceMidnight() const {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1'000'000;
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(micros) / 1e6;
}

Scheduler::TaskId PollLoop::callAt(Micros when, std::function<void()> task) {
    return state_->tasks.add(when, std::move(task));
}

void PollLoop::cancel(TaskId id) { state_->tasks.cancel(id); }

void PollLoop::watch(int fd, std::function<void()> prepare, std::function<void(bool ready)> dispatch) {
    state_->fd = fd;
    state_->prepare = fd >= 0 ? std::move(prepare) : nullptr;
    state_->dispatch = fd >= 0 ? std::move(dispatch) : nullptr;
}

void PollLoop::watchAlso(int fd, std::function<void()> readable) {
    auto& also = state_->also;
    std::erase_if(also, [fd](const auto& watch) { return watch.first == fd; });
    if (fd >= 0 && readable) also.emplace_back(fd, std::move(readable));
}

bool PollLoop::watchChild(int pid, std::function<void(int status)> ended) {
    State& s = *state_;
    s.stopChildWatch();
    if (pid < 0) return true;
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return false;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    s.child = pid;
    s.childFd = fd;
    s.childEnded = std::move(ended);
    return true;
}

void PollLoop::setEndRequestHandler(std::function<void(int status)> handler) {
    State& s = *state_;
    if (!handler) {
        s.endRequest = nullptr;
        if (s.pipeWrite >= 0 && signalPipe == s.pipeWrite) {
            setDisposition(SIG_DFL);
            signalPipe = -1;
        }
        return;
    }
    // Without a pipe the signals keep their default: they still end the
    // process, only without the handler.
    if (!s.openPipe()) {
        setDisposition(SIG_DFL);
        return;
    }
    s.endRequest = std::move(handler);
    signalPipe = s.pipeWrite;
    setDisposition(onTerminationSignal);
}

void PollLoop::connectionLost() {
    if (lost_) return;
    lost_ = true;
    watch(-1, nullptr, nullptr);
    if (const auto endRequest = state_->endRequest)
        endRequest(1);
    else
        quit(1);
}

int PollLoop::run() {
    State& s = *state_;
    while (!quitting_) {
        while (!quitting_) {
            auto task = s.tasks.takeDue(now());
            if (!task) break;
            (*task)();
        }
        if (quitting_) break;
        // Called through copies: a callback may end or replace the watch.
        if (const auto prepare = s.prepare) prepare();
        if (quitting_) break;

        int timeout = -1;
        if (const auto due = s.tasks.nextDue()) {
            const Micros wait = *due - now();
            // poll() counts whole milliseconds: wake at or after the task's time.
            timeout = wait <= 0 ? 0 : static_cast<int>(std::min<Micros>((wait + 999) / 1000, INT_MAX));
        }
        std::vector<pollfd> fds(3 + s.also.size());
        nfds_t n = 0;
        const int watched = s.fd >= 0 ? static_cast<int>(n++) : -1;
        if (watched >= 0) fds[watched] = pollfd{s.fd, POLLIN, 0};
        const int signals = s.endRequest ? static_cast<int>(n++) : -1;
        if (signals >= 0) fds[signals] = pollfd{s.pipeRead, POLLIN, 0};
        const int child = s.childFd >= 0 ? static_cast<int>(n++) : -1;
        if (child >= 0) fds[child] = pollfd{s.childFd, POLLIN, 0};
        const nfds_t firstAlso = n;
        for (const auto& [alsoFd, readable] : s.also) fds[n++] = pollfd{alsoFd, POLLIN, 0};
        const int r = ::poll(fds.data(), n, timeout);
        const bool failed = r < 0 && errno != EINTR;
        if (failed) {
            // Nothing to wait on any more: no event would ever come.
            quit(1);
            break;
        }
        if (const auto dispatch = s.dispatch)
            dispatch(r > 0 && watched >= 0 && (fds[watched].revents & (POLLIN | POLLHUP | POLLERR)));
        for (nfds_t i = firstAlso; r > 0 && i < n && !quitting_; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // Through a copy, found again: a callback may end or replace a watch.
            const auto watch = std::find_if(s.also.begin(), s.also.end(),
                                            [fd = fds[i].fd](const auto& w) { return w.first == fd; });
            if (watch == s.also.end()) continue;
            if (const auto readable = watch->second) readable();
        }
        if (r > 0 && child >= 0 && (fds[child].revents & (POLLIN | POLLHUP | POLLERR)) && !quitting_) {
            int raw = 0;
            const pid_t reaped = ::waitpid(s.child, &raw, WNOHANG);
            if (reaped == s.child || (reaped < 0 && errno == ECHILD)) {
                const int status = reaped < 0 ? 1 : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
                const auto ended = s.childEnded;
                s.stopChildWatch();
                if (ended) ended(status);
            }
        }
        if (r > 0 && signals >= 0 && (fds[signals].revents & POLLIN))
            for (int signal = s.nextSignal(); signal >= 0 && !quitting_; signal = s.nextSignal())
                if (const auto endRequest = s.endRequest) endRequest(128 + signal);
    }
    return status_;
}

void PollLoop::quit(int status) {
    if (quitting_) return;
    quitting_ = true;
    status_ = status;
    state_->tasks.clear();
}

}  // namespace plorvane
