/*
 * Sets the WebAssembly program's file-creation mask to the node process's umask, or to 022 when no
 * node process object exists.
 */
#include "platform/web/node_process.h"

#include <emscripten.h>
#include <sys/stat.h>

namespace plorvane {

// The mask only applies to files created after this runs.
void adoptNodeUmask() {
    ::umask(static_cast<mode_t>(EM_ASM_INT({ return typeof process === 'object' ? process.umask() : 0o022; })));
}

}  // namespace plorvane
