// The render command for node: `node plorvane-render.js --render FILE.bmp
// [--size WxH] [--seed N]` makes the same picture as the program's own
// `--render`, from the same code compiled to WebAssembly, reading the
// settings file of the data folder ($PLORVANE_HOME) through node's file
// system.

#include <string>
#include <vector>

#include "platform/web/node_process.h"
#include "startup/render_command.h"

int main(int argc, char** argv) {
    plorvane::adoptNodeUmask();
    return plorvane::renderCommand(std::vector<std::string>(argv + 1, argv + argc));
}
