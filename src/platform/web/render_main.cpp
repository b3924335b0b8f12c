// The render command for node: `node plorvane-render.js --render FILE.bmp
// [--size WxH] [--seed N]` makes the same picture as the program's own
// `--render`, from the same code compiled to WebAssembly, reading the
// settings file of the data folder ($PLORVANE_HOME) through node's file
// system.

#include <emscripten.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "startup/render_command.h"

int main(int argc, char** argv) {
    // Files are made with the node process's own umask, as the program's are
    // with its own.
    ::umask(static_cast<mode_t>(EM_ASM_INT({ return typeof process === 'object' ? process.umask() : 0o022; })));
    return plorvane::renderCommand(std::vector<std::string>(argv + 1, argv + argc));
}
