// The program's entry point. For now it knows only the render command.

#include <cstdio>
#include <string>
#include <vector>

#include "startup/render_command.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--render") return plorvane::renderCommand(args);
    std::fprintf(stderr, "usage: plorvane --render FILE [--size WxH] [--seed N]\n");
    return 2;
}
