#pragma once
// Starting and stopping child processes (POSIX: platform/posix).

#include <string>
#include <vector>

namespace plorvane {

// Starts this program's own executable with `args`, its environment and
// standard streams inherited. The child's process id, or -1.
int startSelf(const std::vector<std::string>& args);

// Sends `signal` to the process `pid`; false when it is gone.
bool signalProcess(int pid, int signal);

// Holds SIGTERM, SIGINT and SIGHUP back until a loop takes them
// (PollLoop::setEndRequestHandler lets them through): one that comes while
// the program is still starting then ends it as it would end a run, not
// before its end can be handled.
void holdTerminationSignals();

}  // namespace plorvane
