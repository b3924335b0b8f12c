/*
 * Starts a new copy of the running executable, signals processes, and blocks the termination
 * signals. startSelf finds its own executable through /proc/self/exe and spawns it with "plorvane"
 * as argv[0] and `args` after it, in this process's environment. The child gets an empty signal
 * mask and the default dispositions of SIGTERM, SIGINT, SIGHUP and SIGPIPE. It returns the child's
 * id, or -1 when anything fails.
 */
#include "platform/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

extern char** environ;

namespace plorvane {

int startSelf(const std::vector<std::string>& args) {
    // The running executable itself, whatever name started it.
    char self[PATH_MAX];
    // readlink writes no terminating null, so one byte is kept free for the one written next.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = '\0';
    std::vector<std::string> all{"plorvane"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The strings of `all` outlive the spawn call, so their buffers stay valid as argv.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child starts with the signals' default dispositions and an empty
    // mask, whatever this process set for itself.
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return -1;
    sigset_t none, all_signals;
    sigemptyset(&none);
    sigemptyset(&all_signals);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&all_signals, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all_signals);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, self, nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return failed == 0 ? static_cast<int>(pid) : -1;
}

// A pid of 0 or below would address a process group or every process, so it is refused; true only
// when kill sends the signal.
bool signalProcess(int pid, int signal) { return pid > 0 && ::kill(pid, signal) == 0; }

void holdTerminationSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&held, s);
    ::pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

}  // namespace plorvane
