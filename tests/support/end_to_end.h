#pragma once
// What the end-to-end tests of every display share: waiting for something
// to show, the symmetry check of a screenshot, and the programs a test
// starts, as a handle that ends them when it goes.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plorvane::testing {

// Colour 1, the generator's outline colour, as a screenshot holds it (red 1).
inline constexpr std::uint32_t kBorderPixel = 0x010000;

// Whether the n x n block at (x0, y0) of a w-wide screenshot has the eight
// symmetries of a square.
bool blockIsSymmetric(const std::vector<std::uint32_t>& img, int w, int x0, int y0, int n);

// Polls `done` every 10 ms until it holds or `timeout` passes.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Who a program runs as: the user running the tests, or (for a test run as
// root) another one.
struct ProcessUser {
    uid_t uid;
    gid_t gid;
    bool switchTo;  // false: the user running the tests
};

// A program a test started; killed when the handle goes and it still runs.
class Process {
public:
    Process() = default;
    // `args` with our environment, `extraEnv` added.
    Process(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv);
    // `args` as `user` with exactly `env`, in a process group of its own
    // (a signal to the test does not reach it), its output to `log`.
    Process(const ProcessUser& user, const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::filesystem::path& log);
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;

    pid_t pid() const { return pid_; }
    // The exit status once the process ended (128 + signal for a signal).
    std::optional<int> poll();
    std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void signal(int sig);

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a program to its end with `extraEnv` added to our environment; what
// it wrote to stdout and stderr, or nothing when it could not run or failed.
std::optional<std::string> outputOf(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv);

}  // namespace plorvane::testing
