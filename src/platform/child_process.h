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

}  // namespace plorvane
