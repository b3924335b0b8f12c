/*
 * Implements the shared end-to-end helpers: a symmetry check on screenshot blocks, a polling wait,
 * and Process, a move-only handle over a child that caches its exit status once reaped and kills
 * and reaps it on destruction if it still runs. Children that run as us with our environment start
 * through posix_spawn; those run as a given user are forked, so the child can redirect its output,
 * leave the test's process group and change ids before execve. outputOf runs a program with stdout
 * and stderr on one pipe and returns the text only after a zero exit.
 */
#include "support/end_to_end.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace plorvane::testing {

bool blockIsSymmetric(const std::vector<std::uint32_t>& img, int w, int x0, int y0, int n) {
    auto at = [&](int x, int y) { return img[static_cast<std::size_t>(y0 + y) * w + (x0 + x)]; };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const std::uint32_t c = at(x, y);
            // The two mirrors and the transpose generate all eight symmetries of a square; for n =
            // 4, cell (1,0) is compared with (2,0), (1,3) and (0,1).
            if (c != at(n - 1 - x, y) || c != at(x, n - 1 - y) || c != at(y, x)) return false;
        }
    return true;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Testing done before the clock means a condition that holds at the deadline still returns
        // true.
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

namespace {

// Our environment with the entries of `extra` added or put in place.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& x : extra)
            if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// posix_spawn with `args` and our environment with `extraEnv`.
int spawn(pid_t& pid, const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
          const posix_spawn_file_actions_t* actions) {
    // env and args must outlive posix_spawn because argv and envp point into their strings.
    const std::vector<std::string> env = environmentWith(extraEnv);
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    return posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), envp.data());
}

}  // namespace

// ---- Process ----

Process::Process(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    // A pid of -1 marks a failed start; poll, signal and the destructor then do nothing.
    if (spawn(pid_, args, extraEnv, nullptr) != 0) pid_ = -1;
}

Process::Process(const ProcessUser& user, const std::vector<std::string>& args, const std::vector<std::string>& env,
                 const std::filesystem::path& log) {
    // The vectors are built before fork because the child may make only async-signal-safe calls.
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string logPath = log.string();
    pid_ = ::fork();
    if (pid_ != 0) return;
    // The child: only async-signal-safe calls from here on.
    const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    // Its own process group, so that a signal to the test does not reach it.
    ::setpgid(0, 0);
    // Groups go first, then the gid, then the uid: once the uid is dropped the others can no
    // longer be changed. Status 126 marks setup failure, 127 a failed execve.
    if (user.switchTo && (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0))
        ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

Process::~Process() {
    // A set status_ means the child was reaped, so its pid may belong to another process by now.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        int st = 0;
        ::waitpid(pid_, &st, 0);
    }
}

Process::Process(Process&& other) noexcept : pid_(other.pid_), status_(other.status_) { other.pid_ = -1; }

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // Ends whatever this handle held before taking over; other gets -1 so its destructor does
        // nothing.
        this->~Process();
        pid_ = other.pid_;
        status_ = other.status_;
        other.pid_ = -1;
    }
    return *this;
}

std::optional<int> Process::poll() {
    if (status_ || pid_ <= 0) return status_;
    int st = 0;
    if (::waitpid(pid_, &st, WNOHANG) == pid_)
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return status_;
}

std::optional<int> Process::wait(std::chrono::milliseconds timeout) {
    // Returns nothing when the child still runs at the timeout.
    waitUntil([this] { return poll().has_value(); }, timeout);
    return status_;
}

void Process::signal(int sig) {
    if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

std::optional<std::string> outputOf(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    // The child drops both original ends so that only its stdout and stderr hold the pipe.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = -1;
    const int spawned = spawn(pid, args, extraEnv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    // The parent closed its write end above, so read returns 0 once the child exits.
    for (ssize_t n; spawned == 0 && (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (n > 0)
            out.append(buf, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    ::close(fds[0]);
    if (spawned != 0) return std::nullopt;
    int st = 0;
    // Reaped only after the output is drained, so a child blocked on a full pipe cannot hang the
    // wait.
    if (::waitpid(pid, &st, 0) != pid || !WIFEXITED(st) || WEXITSTATUS(st) != 0) return std::nullopt;
    return out;
}

}  // namespace plorvane::testing
